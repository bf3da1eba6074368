// The second phone of bench_live: a device profile on the same backend that
// commits on request. Reads "join CODE" / "leave GROUP_ID" lines on stdin;
// for each prints "t NS" (the steady clock just before the commit, shared by
// every process on the machine), then "ok GROUP_ID" or "error TEXT".
#include "App/AppContainer.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Support/CheapHashing.h"
#include "Support/TaskSync.h"

#include <QGuiApplication>

#include <chrono>
#include <iostream>
#include <string>

using namespace brelic;

namespace {

// std::endl flushes each line, so a driver reading through a pipe gets a reply at once and not
// when the buffer fills.
void say(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // QGuiApplication has already taken its own options, such as -platform, out of argc, so only
    // the two folders count here.
    if (argc != 3) {
        std::cerr << "usage: live_peer BACKEND_DIR PROFILE_DIR" << std::endl;
        return 2;
    }
    const QString backendDir = QString::fromLocal8Bit(argv[1]);
    const QString profileDir = QString::fromLocal8Bit(argv[2]);
    AppPaths paths = AppPaths::inProfileFolder(profileDir, backendDir);
    paths.configFiles = {profileDir + QStringLiteral("/Config.plist")};
    paths.picturesDir = profileDir + QStringLiteral("/Pictures");
    AppContainerOptions options;
    options.auth = testing::cheapHashing();
    QString error;
    auto container = AppContainer::create(paths, &error, options);
    if (!container) {
        // A failed start is reported on stdout in the form of a failed command, so the driver can
        // read it where it expects "ready".
        say(QStringLiteral("error ") + error);
        return 1;
    }
    const auto me = testing::sync(container->authRepository().signUpWithEmail(
        QStringLiteral("Ben"), QStringLiteral("ben@example.com"), QStringLiteral("battery staple")));
    if (!me.isOk()) {
        say(QStringLiteral("error ") + me.error().message().value_or(QStringLiteral("failed")));
        return 1;
    }
    say(QStringLiteral("ready ") + me.value().uid);

    GroupRepository &groups = container->groupRepository();
    std::string line;
    // sync() finishes one command before the next line is read, so replies keep the order of the
    // commands. End of input ends the loop and the process with code 0.
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Repeated spaces are skipped, so "join  ABC" still gives two words. A line with any other
        // word count gets no reply, not even "t".
        if (words.size() != 2)
            continue;
        say(QStringLiteral("t ") + QString::number(steadyNs()));
        if (words[0] == QLatin1String("join")) {
            const auto joined = testing::sync(groups.joinByInviteCode(words[1]));
            // A join answers with the group's id, since the driver knew only the code; a leave
            // echoes the id it was given.
            say(joined.isOk() ? QStringLiteral("ok ") + joined.value().id
                              : QStringLiteral("error ") + joined.error().message().value_or(QStringLiteral("failed")));
        } else {
            const auto left = testing::sync(groups.leaveGroup(words[1]));
            say(left.isOk() ? QStringLiteral("ok ") + words[1] : QStringLiteral("error ") + left.error().message().value_or(QStringLiteral("failed")));
        }
    }
    return 0;
}
