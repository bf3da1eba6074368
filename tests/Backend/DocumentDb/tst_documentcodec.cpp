// Reading a stored document straight from its bytes must give what Qt's
// general CBOR reader gives: the same fields, or the same error, for every
// byte string, the damaged ones included.
#include "Backend/DocumentDb/Codec.h"
#include "Core/PlatformError.h"

#include <QCborStreamWriter>
#include <QRandomGenerator>
#include <QTest>

#include <limits>

using namespace brelic;
using namespace brelic::docdb;

namespace {

// What a decoder makes of some bytes: the document's stored form again (so
// NaNs compare), or the error.
QString outcome(ValueMap (*decode)(QByteArrayView), const QByteArray &bytes)
{
    try {
        return QString::fromLatin1(codec::encodeDocument(decode(bytes)).toHex());
    } catch (const PlatformError &e) {
        // The message is part of the outcome, so the two decoders have to agree on the wording of
        // an error and not just on its code.
        return QStringLiteral("error %1: %2").arg(e.code()).arg(e.localizedDescription());
    }
}

// QFAIL leaves only this helper. The calling loop carries on after a mismatch, so one run can
// report several differing byte strings.
void compareDecoders(const QByteArray &bytes)
{
    const QString fast = outcome(&codec::decodeDocument, bytes);
    const QString reader = outcome(&codec::decodeWithCborReader, bytes);
    if (fast != reader)
        QFAIL(qPrintable(QStringLiteral("bytes %1\n fast:   %2\n reader: %3").arg(QString::fromLatin1(bytes.toHex()), fast, reader)));
}

// Field names repeat across documents (as real ones do), some not ASCII and
// one too long to be kept for sharing.
const QStringList kNames{
    QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("createdAt"), QStringLiteral("ü"), QStringLiteral("Zoë 🎉"),
    QString(70, QLatin1Char('k')), QStringLiteral("heart"), QString(), QStringLiteral("A"),
};

// Picks one of nine kinds, of which 7 and 8 are containers. From level 3 only the first seven are
// drawn, which ends the recursion: a field starts at level 1, so at most two containers lie inside
// one another. Kinds 5 and 6 both give text.
Value randomValue(QRandomGenerator &rng, int level)
{
    const int kind = int(rng.bounded(level >= 3 ? 7 : 9));
    switch (kind) {
    case 0: return Value();
    case 1: return Value(rng.bounded(2) == 1);
    case 2: {
        // These values sit on the borders where a CBOR integer needs a longer head: 23 fits the
        // first byte, 24 takes one more, 256 two and 65536 four. Negatives are stored as -1 - n,
        // which puts the same borders at -24 and -25 and at -256 and -257.
        const qint64 picks[] = {0, 23, 24, 255, 256, 65535, 65536, -1, -24, -25, -257,
                                std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
        return rng.bounded(2) == 0 ? Value(picks[rng.bounded(int(std::size(picks)))]) : Value(qint64(rng.generate64()));
    }
    case 3: {
        const double picks[] = {0.0, -0.0, 1.5, qQNaN(), qInf(), -qInf(), 1e300, 5e-324};
        return Value(picks[rng.bounded(int(std::size(picks)))]);
    }
    case 4: return Value(Timestamp{qint64(rng.bounded(2'000'000'000)) - 1'000'000'000, qint32(rng.bounded(1'000'000'000))});
    case 5:
    case 6: {
        const QString texts[] = {QString(), QStringLiteral("http://127.0.0.1:8080/x.jpg"), QStringLiteral("é"),
                                 QStringLiteral("🎉 party"), QString(300, QLatin1Char('z'))};
        return Value(texts[rng.bounded(int(std::size(texts)))]);
    }
    case 7: {
        ValueList list;
        for (int i = int(rng.bounded(4)); i > 0; --i)
            list.append(randomValue(rng, level + 1));
        return Value(std::move(list));
    }
    default: {
        ValueMap map;
        for (int i = int(rng.bounded(4)); i > 0; --i)
            map.insert(kNames[rng.bounded(int(kNames.size()))], randomValue(rng, level + 1));
        return Value(std::move(map));
    }
    }
}

// A document whose field holds `levels` maps or arrays, one inside the
// other, written by Qt's writer.
QByteArray nested(int levels, bool arrays)
{
    // Written from the outside in, with one end call for each start. For example, nested(2, true)
    // gives a1 61 6d 81 81 01, which is {"m": [[1]]}.
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(1);
    w.append(QStringLiteral("m"));
    for (int i = 0; i < levels; ++i) {
        if (arrays) {
            w.startArray(1);
        } else {
            w.startMap(1);
            w.append(QStringLiteral("m"));
        }
    }
    w.append(1);
    for (int i = 0; i < levels; ++i)
        arrays ? w.endArray() : w.endMap();
    w.endMap();
    return out;
}

} // namespace

class TestDocumentCodec : public QObject {
    Q_OBJECT

private slots:
    void storedDocumentsAndDamagedOnesDecodeAsTheReaderDoes()
    {
        // The fixed seed makes each run produce the same documents and the same damage, so a
        // reported failure can be repeated.
        QRandomGenerator rng(20260521);
        for (int doc = 0; doc < 400; ++doc) {
            ValueMap fields;
            for (int i = int(rng.bounded(8)); i > 0; --i)
                fields.insert(kNames[rng.bounded(int(kNames.size()))], randomValue(rng, 1));
            const QByteArray bytes = codec::encodeDocument(fields);
            QCOMPARE(codec::encodeDocument(codec::decodeDocument(bytes)), bytes);
            compareDecoders(bytes);
            for (int damage = 0; damage < 20; ++damage) {
                QByteArray damaged = bytes;
                // Even a document without fields encodes to one byte, so the bound is at least 1
                // and the index falls inside the bytes.
                const qsizetype at = rng.bounded(int(bytes.size()));
                // Overwrites, cuts off, inserts or drops at that place. The result may still be a
                // valid document, for instance when the new byte equals the old one; the decoders
                // then have to agree on the fields.
                switch (rng.bounded(4)) {
                case 0: damaged[at] = char(rng.bounded(256)); break;
                case 1: damaged.truncate(at); break;
                case 2: damaged.insert(at, char(rng.bounded(256))); break;
                default: damaged.remove(at, 1); break;
                }
                compareDecoders(damaged);
            }
        }
    }

    void otherFormsDecodeAsTheReaderDoes_data()
    {
        // No row states an expected result, since the answer of the CBOR reader is the
        // expectation. Most rows vary a1 61 61 01, which is {"a": 1}.
        QTest::addColumn<QByteArray>("bytes");
        const auto hex = [](const char *h) { return QByteArray::fromHex(h); };
        QTest::newRow("indefinite map") << hex("bf616101ff");
        QTest::newRow("indefinite text") << hex("a1616a7f6161ff01");
        QTest::newRow("keys out of order") << hex("a2616201616102");
        QTest::newRow("same key twice") << hex("a2616101616102");
        QTest::newRow("trailing byte") << hex("a1616101f6");
        QTest::newRow("half float") << hex("a16161f93c00");
        QTest::newRow("single float") << hex("a16161fa3fc00000");
        QTest::newRow("byte string") << hex("a1616141ff");
        QTest::newRow("undefined") << hex("a16161f7");
        QTest::newRow("integer past 64 bits signed") << hex("a161611bffffffffffffffff");
        QTest::newRow("negative past 64 bits signed") << hex("a161613bffffffffffffffff");
        // The argument 2^63 - 1 stands for -1 - (2^63 - 1) = -2^63, the lowest qint64. The row
        // above goes past that range.
        QTest::newRow("smallest negative") << hex("a161613b7fffffffffffffff");
        // The byte c3 opens a two-byte UTF-8 sequence, and 28 cannot continue one.
        QTest::newRow("not UTF-8") << hex("a1616162c328");
        QTest::newRow("key not UTF-8") << hex("a162c32801");
        QTest::newRow("key not text") << hex("a10101");
        // Tag 1001 marks a timestamp, which is stored as an array of two; this array has three
        // elements.
        QTest::newRow("timestamp of three") << hex("a16161d903e983010203");
        QTest::newRow("other tag") << hex("a16161c001");
        // Here the map size 1 takes an extra byte and the integer 1 takes two, where the shortest
        // form needs none.
        QTest::newRow("long head for a small length") << hex("b8016161190001");
        QTest::newRow("not a map") << hex("8101");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("maps 20 deep") << nested(20, false);
        QTest::newRow("maps 21 deep") << nested(21, false);
        QTest::newRow("arrays 20 deep") << nested(20, true);
        QTest::newRow("arrays 21 deep") << nested(21, true);
    }

    void otherFormsDecodeAsTheReaderDoes()
    {
        QFETCH(QByteArray, bytes);
        compareDecoders(bytes);
    }
};

QTEST_GUILESS_MAIN(TestDocumentCodec)
#include "tst_documentcodec.moc"
