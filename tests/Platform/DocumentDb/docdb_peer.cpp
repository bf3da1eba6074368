// Second process for the cross-process tests: works on the backend folder
// given on the command line, then exits with 0 on success.
#include "Platform/DocumentDb/DocumentDb.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

using namespace brelic;
using namespace brelic::docdb;

// Runs one write loop, picked by the mode word, against a single DocumentDb and waits for each
// operation to finish before it starts the next. Too few arguments or an unknown mode exit with 2.
// Three modes stop after the work their arguments ask for; the batch mode has no end of its own
// and reports its progress on stdout.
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
            // A missing or non-numeric count becomes 0, so the loop is skipped and the process
            // still exits with 0.
            const int n = args.value(3).toInt();
            for (int i = 0; i < n; ++i)
                QCoro::waitFor(db.update(counter, {{QStringLiteral("value"), Value::increment(1)}}));
        } else if (mode == QLatin1String("txincrement")) {
            // Read-modify-write: any interleaving of two bodies loses an update.
            const int n = args.value(3).toInt();
            for (int i = 0; i < n; ++i) {
                QCoro::waitFor(db.runTransaction([&](Transaction &tx) {
                    const qint64 v = tx.get(counter).fields.value(QStringLiteral("value")).toInteger();
                    // Sleeping between the read and the write widens the window in which another
                    // process can step in. With n = 200 that happens at i = 0, 50, 100 and 150.
                    if (i % 50 == 0)
                        QThread::usleep(500);
                    tx.update(counter, {{QStringLiteral("value"), v + 1}});
                }));
            }
        } else if (mode == QLatin1String("set")) {
            QCoro::waitFor(db.set(document(args.value(3)), {{QStringLiteral("value"), args.value(4)}}));
        } else if (mode == QLatin1String("batches")) {
            // Commits batches of 500 large documents until killed.
            const QString payload(4000, QLatin1Char('x'));
            for (int b = 0;; ++b) {
                WriteBatch batch = db.batch();
                for (int i = 0; i < kMaxWritesPerCommit; ++i)
                    batch.set(document(QStringLiteral("bulk/b%1-%2").arg(b).arg(i)),
                              {{QStringLiteral("batch"), b}, {QStringLiteral("payload"), payload}});
                QCoro::waitFor(batch.commit());
                std::printf("committed %d\n", b);
                // Stdout into a pipe is buffered in blocks, so a killed process would lose
                // unflushed lines. The number is printed after its commit.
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
