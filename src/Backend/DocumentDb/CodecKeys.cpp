#include "Backend/DocumentDb/Codec.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>

namespace brelic::docdb::codec {

namespace {
// Key layout: one type byte (ranks as in Value::compare), then a body.
// Strings and nested keys escape 0x00 as 00 FF and end with 00 01, so a
// shorter string sorts first and keys inside arrays stay prefix-free.
enum Rank : char { RNull = 0x10, RBool = 0x11, RNumber = 0x12, RTimestamp = 0x13, RString = 0x14,
                   RArray = 0x15, RMap = 0x16, REnd = 0x01 };

// A number's body: a class byte, then for a finite number other than zero its
// binary exponent and the bits after its leading one bit. Every 64-bit integer
// and every double has exactly one such form, so an integer and a double get
// one key when they are the same number and sort by their exact values
// otherwise. A negative number's bytes are inverted: larger magnitudes first.
enum NumberClass : char { NNaN = 0x01, NNegativeInfinity, NNegative, NZero, NPositive, NPositiveInfinity };

// |x| = 1.fraction * 2^exponent, the fraction's bits from the top down.
struct Binary {
    int exponent = 0;
    quint64 fraction = 0;
};

// `magnitude` > 0.
Binary binaryOf(quint64 magnitude)
{
    const int lead = 63 - std::countl_zero(magnitude);
    return {lead, lead == 0 ? 0 : magnitude << (64 - lead)};
}

// A finite double other than zero.
Binary binaryOf(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    const int biased = int((bits >> 52) & 0x7FF);
    const quint64 mantissa = bits & ((quint64(1) << 52) - 1);
    if (biased == 0) {
        Binary b = binaryOf(mantissa); // subnormal: mantissa * 2^-1074
        b.exponent -= 1074;
        return b;
    }
    return {biased - 1023, mantissa << 12};
}

// Keys are written to a QByteArray or to a buffer on the stack.
template <typename Out>
void appendBytes(Out &out, const char *bytes, qsizetype size)
{
    out.append(bytes, size);
}

template <typename Out>
void appendBigEndian(Out &out, quint64 v)
{
    char buf[8];
    qToBigEndian(v, buf);
    appendBytes(out, buf, 8);
}

template <typename Out>
void appendEscapedBytes(Out &out, const char *from, const char *const end)
{
    while (const void *zero = std::memchr(from, 0, size_t(end - from))) {
        const char *at = static_cast<const char *>(zero);
        appendBytes(out, from, at - from + 1);
        out.append(char(0xFF));
        from = at + 1;
    }
    appendBytes(out, from, end - from);
    appendBytes(out, "\0\1", 2);
}

// The same bytes as escaping the text's UTF-8, without making it for ASCII.
template <typename Out>
void appendEscapedText(Out &out, const QString &text)
{
    char ascii[64];
    if (text.size() <= qsizetype(sizeof ascii)) {
        char *to = ascii;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80)
                break;
            *to++ = char(c.unicode());
        }
        if (to - ascii == text.size()) {
            appendEscapedBytes(out, ascii, to);
            return;
        }
    }
    const QByteArray bytes = text.toUtf8();
    appendEscapedBytes(out, bytes.constData(), bytes.constData() + bytes.size());
}

template <typename Out>
void appendNumber(Out &out, const Value &v)
{
    bool negative = false;
    Binary b;
    if (v.type() == Value::Type::Integer) {
        const qint64 i = v.toInteger();
        if (i == 0) {
            out.append(NZero);
            return;
        }
        negative = i < 0;
        b = binaryOf(negative ? 0 - quint64(i) : quint64(i));
    } else {
        const double d = v.toDouble();
        if (std::isnan(d)) {
            out.append(NNaN);
            return;
        }
        if (std::isinf(d)) {
            out.append(d < 0 ? NNegativeInfinity : NPositiveInfinity);
            return;
        }
        if (d == 0) { // -0 and +0 are one number
            out.append(NZero);
            return;
        }
        negative = d < 0;
        b = binaryOf(d);
    }
    // Exponents run from -1074 (the smallest subnormal) to 1023.
    quint16 exponent = quint16(b.exponent + 1100);
    quint64 fraction = b.fraction;
    if (negative) {
        exponent = quint16(~exponent);
        fraction = ~fraction;
    }
    out.append(negative ? NNegative : NPositive);
    char buf[2];
    qToBigEndian(exponent, buf);
    appendBytes(out, buf, 2);
    appendBigEndian(out, fraction);
}

template <typename Out>
void appendKey(Out &out, const Value &v)
{
    switch (v.type()) {
    case Value::Type::Null:
        out.append(RNull);
        break;
    case Value::Type::Boolean:
        out.append(RBool);
        out.append(v.toBool() ? char(1) : char(0));
        break;
    case Value::Type::Integer:
    case Value::Type::Double:
        out.append(RNumber);
        appendNumber(out, v);
        break;
    case Value::Type::Timestamp: {
        const Timestamp t = v.toTimestamp();
        out.append(RTimestamp);
        appendBigEndian(out, static_cast<quint64>(t.seconds) ^ (quint64(1) << 63));
        char buf[4];
        qToBigEndian(static_cast<quint32>(t.nanoseconds), buf);
        appendBytes(out, buf, 4);
        break;
    }
    case Value::Type::String:
        out.append(RString);
        appendEscapedText(out, v.stringRef());
        break;
    case Value::Type::Array:
        out.append(RArray);
        for (const Value &e : v.listRef())
            appendKey(out, e);
        out.append(REnd);
        break;
    case Value::Type::Map: {
        out.append(RMap);
        const ValueMap &map = v.mapRef();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            appendEscapedText(out, it.key());
            appendKey(out, it.value());
        }
        out.append(REnd);
        break;
    }
    default:
        out.append(char(0x7F));
        break;
    }
}
} // namespace

void appendEscaped(QByteArray &out, const QByteArray &bytes)
{
    appendEscapedBytes(out, bytes.constData(), bytes.constData() + bytes.size());
}

QByteArray valueKey(const Value &value)
{
    QByteArray out;
    appendKey(out, value);
    return out;
}

void appendValueKey(QByteArray &out, const Value &value)
{
    appendKey(out, value);
}

void appendValueKey(KeyBuffer &out, const Value &value)
{
    appendKey(out, value);
}

} // namespace brelic::docdb::codec
