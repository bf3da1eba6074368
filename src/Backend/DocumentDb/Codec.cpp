/*
 * Translates document fields to CBOR bytes and back, and finds a nested value by its dotted path.
 * encodeDocument writes one exact form; decodeDocument tries StoredFormReader on it first and,
 * when that throws Unusual, decodes the same bytes from the start with decodeWithCborReader. The
 * writer and both readers must agree on types, the timestamp layout and how nesting is counted, so
 * a change to the form concerns all three. The field name caches are per thread, so decoding on
 * several threads needs no lock.
 */
#include "Backend/DocumentDb/Codec.h"

#include "Core/PlatformError.h"

#include <QCborStreamReader>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace brelic::docdb::codec {

namespace {
// Marks a timestamp: an array of two integers follows, seconds and then nanoseconds.
constexpr quint64 kTimestampTag = 1001;

[[noreturn]] void corrupt(const QString &what)
{
    throw PlatformError(ErrorDomain::Firestore, FirestoreCode::Internal,
                        QStringLiteral("A stored document is unreadable: %1").arg(what));
}

// The stored form is written by hand rather than through QCborStreamWriter,
// which goes through a QBuffer item by item and cost more than the SQLite
// insert of the row. The bytes are the same as that writer's: definite
// lengths, the shortest integer heads, doubles as 8 bytes, text as UTF-8.
void appendHead(QByteArray &out, quint8 major, quint64 n)
{
    // The top three bits hold the major type. The low five hold n itself below 24, or 24 to 27 to
    // say that 1, 2, 4 or 8 big-endian bytes follow. A text of 300 bytes, major type 3, starts
    // with 0x79 0x01 0x2C.
    const char type = char(major << 5);
    char buf[9];
    if (n < 24) {
        out.append(char(type | char(n)));
        return;
    }
    int size;
    if (n <= 0xFF) {
        buf[0] = char(type | 24);
        buf[1] = char(n);
        size = 2;
    } else if (n <= 0xFFFF) {
        buf[0] = char(type | 25);
        qToBigEndian(quint16(n), buf + 1);
        size = 3;
    } else if (n <= 0xFFFFFFFFu) {
        buf[0] = char(type | 26);
        qToBigEndian(quint32(n), buf + 1);
        size = 5;
    } else {
        buf[0] = char(type | 27);
        qToBigEndian(n, buf + 1);
        size = 9;
    }
    out.append(buf, size);
}

// CBOR stores a negative i as -1 - i under major type 1. The bitwise complement gives that without
// overflow even for the smallest qint64; -5 has the argument 4 and becomes the single byte 0x24.
void appendInteger(QByteArray &out, qint64 i)
{
    if (i >= 0)
        appendHead(out, 0, quint64(i));
    else
        appendHead(out, 1, ~quint64(i)); // -1 - i
}

void appendText(QByteArray &out, const QString &text)
{
    // Most texts are ASCII: write them straight, else fall back to UTF-8.
    const qsizetype mark = out.size();
    // This length counts UTF-16 units, which equals the number of bytes only while every character
    // is ASCII.
    appendHead(out, 3, quint64(text.size()));
    const qsizetype body = out.size();
    out.resize(body + text.size());
    char *dst = out.data() + body;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            // The head goes too, because the byte length may differ: "é" is one unit but two
            // bytes, so the head 0x61 has to become 0x62.
            out.truncate(mark);
            const QByteArray utf8 = text.toUtf8();
            appendHead(out, 3, quint64(utf8.size()));
            out.append(utf8);
            return;
        }
        *dst++ = char(c.unicode());
    }
}

// The level is the number of maps and arrays around v inside its field, so a field's own value has
// level 0.
void writeValue(QByteArray &out, const Value &v, int level)
{
    // Called only for maps and arrays, so a plain value may still sit inside the deepest container
    // allowed. Level 0 here corresponds to depth 1 in the readers.
    const auto enter = [level] {
        if (level + 1 > kMaxNestingDepth)
            throw PlatformError(ErrorDomain::Firestore, FirestoreCode::InvalidArgument,
                                QStringLiteral("Maps and arrays nest deeper than %1 levels").arg(kMaxNestingDepth));
    };
    switch (v.type()) {
    case Value::Type::Null: out.append(char(0xF6)); break;
    case Value::Type::Boolean: out.append(v.toBool() ? char(0xF5) : char(0xF4)); break;
    case Value::Type::Integer: appendInteger(out, v.toInteger()); break;
    case Value::Type::Double: {
        // A double is written in full even when it is a whole number, so 2.0 comes back as a
        // double and not as an integer.
        char buf[9];
        buf[0] = char(0xFB);
        quint64 bits;
        const double d = v.toDouble();
        std::memcpy(&bits, &d, 8);
        qToBigEndian(bits, buf + 1);
        out.append(buf, 9);
        break;
    }
    case Value::Type::String: appendText(out, v.stringRef()); break;
    case Value::Type::Timestamp: {
        const Timestamp t = v.toTimestamp();
        appendHead(out, 6, kTimestampTag);
        appendHead(out, 4, 2);
        appendInteger(out, t.seconds);
        appendInteger(out, t.nanoseconds);
        break;
    }
    case Value::Type::Map: {
        enter();
        const ValueMap &map = v.mapRef();
        appendHead(out, 5, quint64(map.size()));
        // Entries go out in the map's own order, which StoredFormReader relies on; another order
        // would send every such document to the slower reader.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            appendText(out, it.key());
            writeValue(out, it.value(), level + 1);
        }
        break;
    }
    case Value::Type::Array: {
        enter();
        const ValueList &list = v.listRef();
        appendHead(out, 4, quint64(list.size()));
        for (const Value &e : list)
            writeValue(out, e, level + 1);
        break;
    }
    default:
        throw PlatformError(ErrorDomain::Firestore, FirestoreCode::Internal,
                            QStringLiteral("A write-only field value reached storage"));
    }
}

QString readText(QCborStreamReader &r)
{
    QString out;
    auto chunk = r.readString();
    // A text may arrive in several chunks. Reading until the status is no longer Ok also moves the
    // reader past the string to the next item.
    while (chunk.status == QCborStreamReader::Ok) {
        out += chunk.data;
        chunk = r.readString();
    }
    if (chunk.status == QCborStreamReader::Error)
        corrupt(QStringLiteral("bad text"));
    return out;
}

Value readValue(QCborStreamReader &r, int depth);

ValueMap readMap(QCborStreamReader &r, int depth)
{
    if (!r.isMap() || !r.enterContainer())
        corrupt(QStringLiteral("expected a map"));
    ValueMap map;
    // hasNext alone does not tell a finished map from a broken one, so the error is tested on each
    // round and once more after the loop.
    while (r.lastError() == QCborError::NoError && r.hasNext()) {
        if (!r.isString())
            corrupt(QStringLiteral("a map key is not text"));
        const QString key = readText(r);
        map.insert(key, readValue(r, depth + 1));
    }
    if (r.lastError() != QCborError::NoError || !r.leaveContainer())
        corrupt(QStringLiteral("a map is cut short"));
    return map;
}

// `depth`: the level a map or array read here would be (1 for a field's own
// value), refused past the limit the writer keeps.
Value readValue(QCborStreamReader &r, int depth)
{
    switch (r.type()) {
    case QCborStreamReader::UnsignedInteger:
    case QCborStreamReader::NegativeInteger: {
        const qint64 i = r.toInteger();
        r.next();
        return Value(i);
    }
    case QCborStreamReader::Double: {
        const double d = r.toDouble();
        r.next();
        return Value(d);
    }
    case QCborStreamReader::SimpleType:
        // Null and the two booleans are the only simple values the writer produces; others count
        // as corruption.
        if (r.isNull()) {
            r.next();
            return Value();
        }
        if (r.isBool()) {
            const bool b = r.toBool();
            r.next();
            return Value(b);
        }
        corrupt(QStringLiteral("unknown simple value"));
    case QCborStreamReader::String:
        return Value(readText(r));
    case QCborStreamReader::Map:
        // Checked before descending, so nested input cannot drive the recursion deeper than the
        // limit.
        if (depth > kMaxNestingDepth)
            corrupt(QStringLiteral("nested too deeply"));
        return Value(readMap(r, depth));
    case QCborStreamReader::Array: {
        if (depth > kMaxNestingDepth)
            corrupt(QStringLiteral("nested too deeply"));
        if (!r.enterContainer())
            corrupt(QStringLiteral("bad array"));
        ValueList list;
        while (r.lastError() == QCborError::NoError && r.hasNext())
            list.append(readValue(r, depth + 1));
        if (r.lastError() != QCborError::NoError || !r.leaveContainer())
            corrupt(QStringLiteral("an array is cut short"));
        return Value(std::move(list));
    }
    case QCborStreamReader::Tag: {
        if (r.toTag() != QCborTag(kTimestampTag))
            corrupt(QStringLiteral("unknown tag"));
        // Steps from the tag to the item it marks, which has to be the array of seconds and
        // nanoseconds.
        r.next();
        if (!r.isArray() || !r.enterContainer())
            corrupt(QStringLiteral("bad timestamp"));
        Timestamp t;
        if (!r.isInteger())
            corrupt(QStringLiteral("bad timestamp"));
        t.seconds = r.toInteger();
        r.next();
        if (!r.isInteger())
            corrupt(QStringLiteral("bad timestamp"));
        t.nanoseconds = static_cast<qint32>(r.toInteger());
        r.next();
        if (!r.leaveContainer())
            corrupt(QStringLiteral("bad timestamp"));
        return Value(t);
    }
    default:
        corrupt(QStringLiteral("unexpected item"));
    }
}

// Field names repeat from document to document: each is made once per
// thread and shared by every map that holds it, instead of a new string per
// field of every document read. Bounded, so odd names cannot grow it for good.
class FieldNames {
public:
    // `utf8` is known valid; nullopt when the name is not cached.
    const QString *find(std::string_view utf8) const
    {
        // The lookup takes the view as it is; thanks to is_transparent no std::string is built for
        // a name that is already cached.
        const auto it = m_names.find(utf8);
        return it == m_names.end() ? nullptr : &it->second;
    }
    void add(std::string_view utf8, const QString &name)
    {
        // Nothing is evicted: once the cache is full, further names are simply not added and are
        // decoded each time they miss.
        if (utf8.size() <= kMaxNameBytes && m_names.size() < kMaxNames)
            m_names.emplace(std::string(utf8), name);
    }

    static constexpr size_t kMaxNameBytes = 64;

private:
    static constexpr size_t kMaxNames = 2048;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_names;
};

// Reads the stored form as this code writes it, straight from the bytes. It
// gives up (`Unusual`) on anything else, even what is valid CBOR (indefinite
// lengths, half floats, trailing bytes, keys out of order, text that is not
// UTF-8), and the general reader then decides, so every answer, error
// included, is that reader's.
class StoredFormReader {
public:
    // Carries no detail, because the general reader starts over and works out the error itself.
    // decodeDocument catches it, so callers do not see it.
    struct Unusual {};

    // The bytes are read in place and not copied, so they must outlive the reader.
    StoredFormReader(const char *data, qsizetype size)
        : m_at(reinterpret_cast<const uchar *>(data)), m_end(m_at + size)
    {
    }

    ValueMap document()
    {
        // The document's own map has depth 0, so a map held by a field has depth 1, as in the
        // general reader.
        ValueMap fields = map(head(), 0);
        if (m_at != m_end)
            throw Unusual{};
        return fields;
    }

private:
    struct Head {
        int major = 0;
        int info = 0; // the low five bits of the first byte
        quint64 n = 0; // the argument: a value or a definite length
    };

    Head head()
    {
        if (m_at == m_end)
            throw Unusual{};
        const uchar first = *m_at++;
        Head h{first >> 5, first & 0x1F, 0};
        if (h.info < 24) {
            h.n = quint64(h.info);
            return h;
        }
        // Values 28 to 31 are reserved or mark an indefinite length, which the writer does not
        // produce.
        if (h.info > 27)
            throw Unusual{};
        // 24, 25, 26 and 27 give 1, 2, 4 and 8 bytes.
        const qsizetype size = qsizetype(1) << (h.info - 24);
        if (m_end - m_at < size)
            throw Unusual{};
        // Big-endian: for the bytes 0x01 0x2C, n is first 1 and then 1 * 256 + 44 = 300.
        for (qsizetype i = 0; i < size; ++i)
            h.n = (h.n << 8) | m_at[i];
        m_at += size;
        return h;
    }

    std::string_view textBytes(quint64 size)
    {
        // The size comes from the data and may be huge, so it is compared with the bytes left
        // before the pointer moves.
        if (quint64(m_end - m_at) < size)
            throw Unusual{};
        const std::string_view bytes(reinterpret_cast<const char *>(m_at), size_t(size));
        m_at += size;
        return bytes;
    }

    static bool isAscii(std::string_view bytes)
    {
        const char *at = bytes.data(), *const end = at + bytes.size();
        // Collects the bits of all bytes and tests the top ones once at the end. The single bytes
        // of the tail land in the lowest byte, which the mask covers as well.
        quint64 high = 0;
        for (; end - at >= 8; at += 8) {
            quint64 word;
            std::memcpy(&word, at, 8);
            high |= word;
        }
        for (; at != end; ++at)
            high |= uchar(*at);
        return (high & 0x8080808080808080ULL) == 0;
    }

    static QString text(std::string_view bytes)
    {
        if (isAscii(bytes))
            return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
        // Each text is complete in itself, so a UTF-8 sequence cut off at its end counts as an
        // error and is not held back for a later call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString out = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        if (utf8.hasError())
            throw Unusual{};
        return out;
    }

    QString key()
    {
        const Head h = head();
        if (h.major != 3)
            throw Unusual{};
        const std::string_view bytes = textBytes(h.n);
        thread_local FieldNames names;
        // Documents of one collection mostly hold the same names in the same
        // order: the name read last time at this place is tried first.
        const size_t place = m_keysRead++ % kPlaces;
        thread_local std::array<std::pair<std::string, QString>, kPlaces> lastAt;
        // The place is only a guess, the byte comparison decides. Places count keys at all levels
        // and wrap around, so the 65th key of a document shares the place of the first.
        if (lastAt[place].first == bytes)
            return lastAt[place].second;
        const QString *known = names.find(bytes);
        // A bad name makes text() throw before it reaches either cache, so what they hold is
        // always valid UTF-8.
        QString name = known ? *known : text(bytes);
        if (!known)
            names.add(bytes, name);
        // Long names are left out here as well, which bounds the memory each thread keeps.
        if (bytes.size() <= FieldNames::kMaxNameBytes)
            lastAt[place] = {std::string(bytes), name};
        return name;
    }

    static qint64 integer(const Head &h)
    {
        // One bound serves both signs: the largest argument accepted under major type 1 gives
        // exactly the smallest qint64. An argument of 4 there gives -5.
        if (h.major > 1 || h.n > quint64(std::numeric_limits<qint64>::max()))
            throw Unusual{};
        return h.major == 0 ? qint64(h.n) : -1 - qint64(h.n);
    }

    // `depth` as the general reader counts it: the level of a map or array
    // read here.
    ValueMap map(const Head &h, int depth)
    {
        // Every entry takes at least one byte, so a count above the bytes left cannot be true.
        if (h.major != 5 || h.n > quint64(m_end - m_at))
            throw Unusual{};
        // Keys come in the map's order: each goes in at the end.
        std::map<QString, Value> fields;
        for (quint64 i = 0; i < h.n; ++i) {
            QString name = key();
            Value v = value(depth + 1);
            // Placed anywhere but last, or not placed, it was out of order.
            const auto at = fields.emplace_hint(fields.end(), std::move(name), std::move(v));
            // After a and c, the name b lands before c and is not last; a second c adds nothing,
            // so the size falls behind i + 1. Both cases go to the general reader.
            if (fields.size() != i + 1 || std::next(at) != fields.end())
                throw Unusual{};
        }
        return ValueMap(std::move(fields));
    }

    Value value(int depth)
    {
        const Head h = head();
        switch (h.major) {
        case 0:
        case 1:
            return Value(integer(h));
        case 3:
            return Value(text(textBytes(h.n)));
        case 4: {
            // The count is checked before reserve, so a damaged length cannot ask for a huge
            // allocation.
            if (depth > kMaxNestingDepth || h.n > quint64(m_end - m_at))
                throw Unusual{};
            ValueList list;
            list.reserve(qsizetype(h.n));
            for (quint64 i = 0; i < h.n; ++i)
                list.append(value(depth + 1));
            return Value(std::move(list));
        }
        case 5:
            if (depth > kMaxNestingDepth)
                throw Unusual{};
            return Value(map(h, depth));
        case 6: {
            // The array's head is read before the tag is compared. That does no harm, since
            // Unusual abandons this reader and its position.
            if (const Head pair = head(); h.n != kTimestampTag || pair.major != 4 || pair.n != 2)
                throw Unusual{};
            Timestamp t;
            t.seconds = integer(head());
            t.nanoseconds = static_cast<qint32>(integer(head()));
            return Value(t);
        }
        case 7:
            // 20, 21 and 22 are the low bits of the bytes 0xF4, 0xF5 and 0xF6 that writeValue
            // uses, and 27 those of 0xFB. The shorter floating-point forms fall through to
            // Unusual.
            switch (h.info) {
            case 20: return Value(false);
            case 21: return Value(true);
            case 22: return Value();
            case 27: {
                double d;
                // head() has already assembled the big-endian bytes into a native integer, so its
                // bits can be copied as they are.
                std::memcpy(&d, &h.n, 8);
                return Value(d);
            }
            default: break;
            }
            break;
        default:
            break;
        }
        throw Unusual{};
    }

    static constexpr size_t kPlaces = 64;
    // Has to stay declared before m_end, because members are initialized in declaration order and
    // the constructor computes m_end from this one.
    const uchar *m_at;
    const uchar *const m_end;
    size_t m_keysRead = 0;
};

} // namespace

QByteArray encodeDocument(const ValueMap &fields)
{
    QByteArray out;
    out.reserve(256);
    appendHead(out, 5, quint64(fields.size()));
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        appendText(out, it.key());
        // The document's own map is not counted as a level, so its values start at 0.
        writeValue(out, it.value(), 0);
    }
    return out;
}

ValueMap decodeDocument(QByteArrayView bytes)
{
    try {
        return StoredFormReader(bytes.data(), bytes.size()).document();
    } catch (const StoredFormReader::Unusual &) {
        return decodeWithCborReader(bytes);
    }
}

ValueMap decodeWithCborReader(QByteArrayView bytes)
{
    QCborStreamReader r(bytes.data(), bytes.size());
    // Depth 0 again leaves the outer map uncounted, which keeps both readers at the same nesting
    // limit.
    ValueMap map = readMap(r, 0);
    if (r.lastError() != QCborError::NoError)
        corrupt(r.lastError().toString());
    return map;
}

// Walks one name per round. For "a.b" the first round finds "a", which must be a map, and the
// second looks up "b" in it. The result points into fields, so it is valid only while they live
// unchanged; nullptr means there is no such value. A name that itself contains a dot cannot be
// reached.
const Value *lookup(const ValueMap &fields, const QString &fieldPath)
{
    const ValueMap *current = &fields;
    qsizetype from = 0;
    for (;;) {
        const qsizetype dot = fieldPath.indexOf(QLatin1Char('.'), from);
        // A path without dots is used whole, which spares cutting out a copy in the simplest case.
        const QString part = dot < 0 && from == 0 ? fieldPath : fieldPath.mid(from, dot < 0 ? -1 : dot - from);
        auto it = current->constFind(part);
        if (it == current->cend())
            return nullptr;
        if (dot < 0)
            return &*it;
        // Names remain but this value has nothing inside it to search, so the path leads nowhere.
        if (it->type() != Value::Type::Map)
            return nullptr;
        current = &it->mapRef();
        from = dot + 1;
    }
}

} // namespace brelic::docdb::codec
