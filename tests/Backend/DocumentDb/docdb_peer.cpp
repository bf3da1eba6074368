// Second process for the cross-process tests: works on the backend folder
// given on the command line, then exits with 0 on success.
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/TaskSync.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

using namespace brelic;
using namespace brelic::docdb;
using brelic::testing::sync;

// Takes a mode, the backend folder and then the arguments of that mode. The exit code is 0 on
// success, 1 after a PlatformError and 2 for a missing argument or an unknown mode; the parent
// test accepts only 0.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString mode = args[1];
    DocumentDb db(args[2]);
    const DocumentReference counter = document(QStringLiteral("counters/shared"));
    try {
        if (mode == QLatin1String("increment")) {
            const int n = args.value(3).toInt();
            for (int i = 0; i < n; ++i)
                sync(db.update(counter, {{QStringLiteral("value"), Value::increment(1)}}));
        } else if (mode == QLatin1String("txincrement")) {
            // Read-modify-write: any interleaving of two bodies loses an update.
            const int n = args.value(3).toInt();
            for (int i = 0; i < n; ++i) {
                sync(db.runTransaction([&](Transaction &tx) {
                    const qint64 v = tx.get(counter).fields.value(QStringLiteral("value")).toInteger();
                    // Widens the gap between read and write, so that two bodies allowed to overlap
                    // would very likely read the same value and lose an increment.
                    QThread::usleep(200);
                    tx.update(counter, {{QStringLiteral("value"), v + 1}});
                }));
            }
        } else if (mode == QLatin1String("await")) {
            // Prints "ready" once the first snapshot is in, then exits when
            // the document's "value" equals the expected text.
            const QString expected = args.value(4);
            // Stays -1 until the first callback, so "ready" is printed once however many snapshots
            // follow.
            int rc = -1;
            auto reg = db.addSnapshotListener(document(args.value(3)), false, [&](const SnapshotResult<DocumentSnapshot> &r) {
                if (std::holds_alternative<PlatformError>(r)) {
                    rc = 1;
                    app.exit(1);
                    return;
                }
                if (rc == -1) {
                    rc = 0;
                    std::printf("ready\n");
                    // Output to a pipe is buffered in full, so without the flush the waiting
                    // parent would not see the line in time.
                    std::fflush(stdout);
                }
                if (std::get<DocumentSnapshot>(r).fields.value(QStringLiteral("value")).toString() == expected)
                    app.exit(0);
            });
            const int code = app.exec();
            // The callback refers to locals of this block, so the listener has to go before they
            // do.
            reg.remove();
            return code;
        } else if (mode == QLatin1String("set")) {
            sync(db.set(document(args.value(3)), {{QStringLiteral("value"), args.value(4)}}));
        } else if (mode == QLatin1String("batches")) {
            // Commits batches of 500 large documents until killed.
            const QString payload(4000, QLatin1Char('x'));
            // The loop has no end of its own. A line is printed only after its commit has
            // returned, so a parent that has read "committed 1" knows that batches 0 and 1 are
            // complete. The batch field lets it count the documents of each.
            for (int b = 0;; ++b) {
                WriteBatch batch = db.batch();
                for (int i = 0; i < kMaxWritesPerCommit; ++i)
                    batch.set(document(QStringLiteral("bulk/b%1-%2").arg(b).arg(i)),
                              {{QStringLiteral("batch"), b}, {QStringLiteral("payload"), payload}});
                sync(batch.commit());
                std::printf("committed %d\n", b);
                std::fflush(stdout);
            }
        } else {
            return 2;
        }
    } catch (const PlatformError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
