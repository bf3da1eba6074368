// Roll creation, invite preview and joining against the real database, the
// real authentication client and the real object store on a loopback port.
#include "Support/Pictures.h"
#include "Core/InviteCodes.h"
#include "Data/DocumentReaders.h"
#include "Data/Repository/Group/FirestoreGroupRepository.h"
#include "Data/Repository/Schema.h"
#include "Data/Storage/SupabaseImageStore.h"
#include "Images/ImageProcessor.h"
#include "ObjectStoreServer.h"
#include "Backend/DocumentDb/DocumentDb.h"

#include "GroupTestSupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace brelic;
using namespace brelic::docdb;
using namespace brelic::testing;
using brelic::objectstore::ObjectStoreOptions;
using brelic::objectstore::ObjectStoreServer;

namespace {

// Runs repository commands as one or more signed-in devices, then compares both the returned value
// and the documents left in the database. Before each test row, init builds a new server, database
// and probe over one folder, and cleanup takes them down again. phone() adds an account whose
// repository works through m_probe, so its document reads and commits are counted and can be made
// to fail. Set-up writes and the checks by read and readAll go straight to m_db, so they neither
// move the counters nor meet the injected faults. The server and the phones' stores must use the
// same key.
const QByteArray kApiKey = "groups-test-key";
// The repositories' clock returns this fixed value, so expiry can be tested to the millisecond: an
// invite ending at kNow still works, one ending at kNow - 1 does not.
constexpr qint64 kNow = 1'700'000'000'000;

// One device: its own signed-in session and its own repository over the
// shared database and object store.
struct Phone {
    // Declared in the order they are built. Members are destroyed in reverse, so repo goes before
    // the store and the client it was constructed with.
    std::unique_ptr<auth::AuthClient> auth;
    std::unique_ptr<SupabaseImageStore> store;
    std::unique_ptr<FirestoreGroupRepository> repo;
    QString uid;
};

// The plain kind name lets the data rows of invite_checks state an outcome as text, such as
// "inviteExpired".
QString kindOf(const AppError &e) { return AppError::kindName(e.kind()); }

// Turns a result of whatever type into comparable text: "ok", or the kind, a space and the
// message. A missing message leaves the trailing space, so compare against another describe()
// rather than a hand-written string.
template <typename T>
QString describe(const Result<T> &r)
{
    return r.isOk() ? QStringLiteral("ok") : kindOf(r.error()) + QLatin1Char(' ') + r.error().message().value_or(QString());
}

} // namespace

// Qt Test calls init before and cleanup after each data row, not just each function, and feeds a
// slot from the slot of the same name ending in _data. State meant to last longer than one row has
// to live in members that init leaves alone.
class TestGroupCommands : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Given to the server, the database and each phone's authentication client alike. Pointing one
    // of them elsewhere would split accounts, rolls and uploads over different data.
    QString m_backend;
    std::unique_ptr<ObjectStoreServer> m_server;
    std::unique_ptr<DocumentDb> m_db;
    // Wraps *m_db, so it is created after the database and reset before it.
    std::unique_ptr<ProbeDatabase> m_probe;
    // Holding pointers keeps each Phone at a fixed address while the list grows, so a reference
    // returned by an earlier phone() call survives later calls.
    QList<std::shared_ptr<Phone>> m_phones;
    // One processor serves the repositories of all phones for the whole run; init does not rebuild
    // it.
    ImageProcessor m_processor;
    // Never reset between tests, so addresses and phone folders stay unique over the whole run,
    // even though each row has its own backend.
    int m_accounts = 0;

    // Raised once per init call. Data rows share a function name, so this number is what keeps
    // their folders apart.
    int m_run = 0;

    // One folder per test function and data row.
    QString testDir() const
    {
        // Within one row m_run does not change, so calls from init, phone() and the test body all
        // give the same folder.
        return m_root.path() + QStringLiteral("/%1-%2").arg(QLatin1String(QTest::currentTestFunction())).arg(m_run);
    }

    // A phone with a new account signed in, and its profile document when a name is given.
    Phone &phone(std::optional<QString> name = std::nullopt, std::optional<QString> photoUrl = std::nullopt)
    {
        // Builds the client first, then the store and the repository that take it, then the
        // account. The profile comes last because its document path needs the new uid.
        auto p = std::make_shared<Phone>();
        const int n = ++m_accounts;
        // A folder of its own gives each phone a separate session, while the shared backend lets
        // the accounts meet in the same rolls. Signing one phone out therefore leaves the others
        // signed in.
        p->auth = std::make_unique<auth::AuthClient>(m_backend, testDir() + QStringLiteral("/phone%1").arg(n),
                                                     cheapHashing());
        // The token source is made from this phone's own client, so store requests carry this
        // account's session and not another phone's.
        p->store = std::make_unique<SupabaseImageStore>(
            ImageStoreConfig{m_server->baseUrl() + QLatin1Char('/'), QString::fromLatin1(kApiKey)},
            std::make_shared<AuthClientTokens>(*p->auth));
        // The repository receives the probe, not m_db. With m_db here the counts would stay at
        // zero and the injected faults would never reach a command.
        p->repo = std::make_unique<FirestoreGroupRepository>(*m_probe, *p->auth, *p->store, m_processor,
                                                             [] { return kNow; });
        // Creating the account also signs the client in, which the commands require. Tests that
        // need a signed-out phone call signOut afterwards.
        p->uid = sync(p->auth->createUser(QStringLiteral("person%1@example.com").arg(n), QStringLiteral("secret-1"))).uid;
        if (name) {
            ValueMap profile{{QStringLiteral("name"), *name}};
            // A name without a photo stores an explicit null. Without a name no profile document
            // is written at all, which is the case where commands fall back to "Someone".
            profile.insert(QStringLiteral("photoUrl"), photoUrl ? Value(*photoUrl) : Value(nullptr));
            sync(m_db->set(schema::user(p->uid), profile));
        }
        // The list shares ownership, so the Phone lives until cleanup clears the list and the
        // returned reference is valid for the rest of the test.
        m_phones.append(p);
        return *p;
    }

    // Reads what is really stored. It keeps working while failReadsUnder is set and does not show
    // up in readsUnder, so checks can follow a fault without clearing it.
    DocumentSnapshot read(const DocumentReference &ref) { return sync(m_db->get(ref)); }
    QList<DocumentSnapshot> readAll(const Query &query) { return sync(m_db->get(query)).documents; }

    // For tests in which creation is only a precondition. QVERIFY returns without a value and
    // cannot be used in a function returning Group, so a failure here aborts the whole test
    // program through qFatal.
    Group create(Phone &p, const QString &name = QStringLiteral("Porto"))
    {
        const auto result = sync(p.repo->createGroup(name, std::nullopt, std::nullopt));
        if (!result.isOk())
            qFatal("creation failed: %s", qPrintable(describe(result)));
        return result.value();
    }

    // Writes into the current row's folder, which init has already created, and returns a URL in
    // the form createGroup takes for a cover.
    QUrl writeImage(const QString &fileName, QSize size)
    {
        return testing::writePicture(testing::plainPicture(size, QColor(200, 120, 40)),
                                     testDir() + QLatin1Char('/') + fileName, "JPEG", 90);
    }

private slots:
    void initTestCase() { QVERIFY(m_root.isValid()); }

    // A backend folder per test: the store reads roll membership from the
    // same document database the repositories write.
    void init()
    {
        // Must come first: testDir() depends on m_run, and the folder made below would otherwise
        // be the previous row's.
        ++m_run;
        QVERIFY(QDir().mkpath(testDir()));
        m_backend = testDir() + QStringLiteral("/backend");
        ObjectStoreOptions options;
        options.backendDir = m_backend;
        options.apiKey = kApiKey;
        m_server = std::make_unique<ObjectStoreServer>(options);
        // Started before any phone is made, because phone() asks the server for its base URL while
        // building the store. The port check stops the row early if the server did not get one.
        m_server->start();
        QVERIFY(m_server->port() > 0);
        m_db = std::make_unique<DocumentDb>(m_backend);
        m_probe = std::make_unique<ProbeDatabase>(*m_db);
    }

    void cleanup()
    {
        // The phones go first because their repositories were built on the probe, and the probe on
        // the database. Tests hold only references, so clearing the list destroys the phones here.
        m_phones.clear();
        m_probe.reset();
        m_db.reset();
        m_server.reset();
    }

    // Every command asks for a signed-in user before anything else.
    void commandsNeedSignIn()
    {
        Phone &p = phone();
        // The account exists and had a session, so the refusals below come from signing out and
        // not from an unknown user.
        p.auth->signOut();
        // The two results have different value types and cannot be compared directly, so their
        // descriptions are. This also covers the message, not just the kind.
        QCOMPARE(describe(sync(p.repo->createGroup(QStringLiteral("Porto"), std::nullopt, std::nullopt))),
                 describe(Result<void>(AppError::notAuthenticated())));
        QCOMPARE(sync(p.repo->previewByInviteCode(QStringLiteral("ABCDEF"))).error(), AppError::notAuthenticated());
        // The empty code would be invalid for a signed-in user. Getting notAuthenticated instead
        // shows that the sign-in check comes before the code is looked at.
        QCOMPARE(sync(p.repo->joinByInviteCode(QStringLiteral(""))).error(), AppError::notAuthenticated());
        // phone() makes its own writes past the probe, so empty lists here speak for the three
        // commands alone.
        QVERIFY(m_probe->readPaths().isEmpty());
        QCOMPARE(m_probe->commits.load(), 0);
    }

    void roll_names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("outcome"); // the stored name, or the error's text
        const QString noName = QStringLiteral("Give your group a name");
        const QString tooLong = QStringLiteral("That name is a bit long");
        // Four emoji joined by three zero-width joiners: 4 x 2 + 3 = 11 UTF-16 units, but one
        // character to the reader.
        const QString family = QStringLiteral("👨‍👩‍👧‍👦");
        QTest::newRow("empty") << QString() << noName;
        QTest::newRow("spaces and tabs") << QStringLiteral("  \t ") << noName;
        QTest::newRow("ideographic space") << QStringLiteral("\u3000") << noName;
        // Tab, space and no-break space are all stripped at the ends, while the space inside the
        // name stays.
        QTest::newRow("trimmed") << QStringLiteral("\t Porto trip \u00a0") << QStringLiteral("Porto trip");
        // A line break is not among the trimmed characters, so this name is neither empty nor
        // shortened.
        QTest::newRow("line break kept") << QStringLiteral("\n") << QStringLiteral("\n");
        QTest::newRow("50 letters") << QString(50, QLatin1Char('a')) << QString(50, QLatin1Char('a'));
        QTest::newRow("51 letters") << QString(51, QLatin1Char('a')) << tooLong;
        // 50 x 11 = 550 UTF-16 units and still accepted, so a limit based on QString::size() would
        // fail this row.
        QTest::newRow("50 families") << family.repeated(50) << family.repeated(50);
        QTest::newRow("51 families") << family.repeated(51) << tooLong;
        // 54 characters come in and 50 remain, so the length has to be checked after trimming.
        QTest::newRow("50 after trim") << QStringLiteral("  ") + QString(50, QLatin1Char('b')) + QStringLiteral("  ")
                                       << QString(50, QLatin1Char('b'));
    }

    // Names are trimmed of spaces only and count user-perceived characters.
    void roll_names()
    {
        QFETCH(QString, name);
        QFETCH(QString, outcome);
        Phone &p = phone();
        const auto result = sync(p.repo->createGroup(name, std::nullopt, std::nullopt));
        if (!result.isOk()) {
            // The outcome column holds the message on this branch and the stored name on the
            // other. A rejected name must also leave the commit count at zero.
            QCOMPARE(result.error().kind(), AppError::Kind::validation);
            QCOMPARE(result.error().message(), std::optional<QString>(outcome));
            QCOMPARE(m_probe->commits.load(), 0);
            return;
        }
        QCOMPARE(result.value().name, outcome);
        // Compares the document as well as the result, so trimming only the returned copy would be
        // noticed.
        QCOMPARE(read(schema::group(result.value().id)).fields.value(QStringLiteral("name")), Value(outcome));
    }

    // One batch writes the roll, the admin member, the membership, the invite
    // and the creation entry; the result is built on the device.
    void creationWritesTheRoll()
    {
        const QString photo = QStringLiteral("https://example.com/ana.jpg");
        Phone &p = phone(QStringLiteral("Ana"), photo);
        // " Porto " becomes "Porto", but " Summer\n " becomes "Summer\n": the spaces at both ends
        // go and trimming stops at the line break.
        const auto result = sync(p.repo->createGroup(QStringLiteral(" Porto "), QStringLiteral(" Summer\n "),
                                                     std::nullopt));
        QVERIFY2(result.isOk(), qPrintable(describe(result)));
        const Group &g = result.value();
        // Five documents in a single commit. Splitting them over several would allow a roll
        // without its admin or its invite after a failure halfway.
        QCOMPARE(m_probe->commits.load(), 1);

        QCOMPARE(g.name, QStringLiteral("Porto"));
        QCOMPARE(g.description, std::optional<QString>(QStringLiteral("Summer\n")));
        QCOMPARE(g.coverPhotoUrl, std::nullopt);
        QCOMPARE(g.createdBy, p.uid);
        // The result carries the repository's clock exactly. For the stored times below only the
        // type is checked, so a different value there would not fail this test.
        QCOMPARE(g.createdAt, kNow);
        QCOMPARE(g.lastActivityAt, kNow);
        QCOMPARE(g.memberCount, 1);
        QCOMPARE(g.photoCount, 0);
        QCOMPARE(g.inviteExpiresAt, std::nullopt);
        QCOMPARE(g.recentMemberPhotos, QList<QString>{photo});
        QCOMPARE(g.inviteCode.size(), 6);
        // A bare code passed through fromLink has to come back unchanged, which shows that the
        // generated code is already in the form the link parser accepts.
        QCOMPARE(InviteCodes::fromLink(g.inviteCode), std::optional<QString>(g.inviteCode));

        const auto roll = read(schema::group(g.id)).fields;
        QCOMPARE(roll.value(QStringLiteral("name")), Value(QStringLiteral("Porto")));
        QCOMPARE(roll.value(QStringLiteral("description")), Value(QStringLiteral("Summer\n")));
        QCOMPARE(roll.value(QStringLiteral("coverPhotoUrl")), Value(nullptr));
        QCOMPARE(roll.value(QStringLiteral("createdBy")), Value(p.uid));
        QCOMPARE(roll.value(QStringLiteral("createdAt")).type(), Value::Type::Timestamp);
        QCOMPARE(roll.value(QStringLiteral("lastActivityAt")).type(), Value::Type::Timestamp);
        QCOMPARE(roll.value(QStringLiteral("memberCount")), Value(1));
        QCOMPARE(roll.value(QStringLiteral("photoCount")), Value(0));
        QCOMPARE(roll.value(QStringLiteral("inviteCode")), Value(g.inviteCode));
        // value() gives a default Value for a missing key, which a comparison with null might not
        // tell apart. The field has to be present and null.
        QVERIFY(roll.contains(QStringLiteral("inviteExpiresAt")));
        QCOMPARE(roll.value(QStringLiteral("inviteExpiresAt")), Value(nullptr));
        QCOMPARE(roll.value(QStringLiteral("recentMemberPhotos")), Value(ValueList{photo}));

        const auto member = read(schema::member(g.id, p.uid)).fields;
        QCOMPARE(member.value(QStringLiteral("name")), Value(QStringLiteral("Ana")));
        QCOMPARE(member.value(QStringLiteral("photoUrl")), Value(photo));
        QCOMPARE(member.value(QStringLiteral("role")), Value(QStringLiteral("ADMIN")));
        QCOMPARE(member.value(QStringLiteral("joinedAt")).type(), Value::Type::Timestamp);
        QCOMPARE(member.value(QStringLiteral("photoCount")), Value(0));

        const auto membership = read(schema::membership(p.uid, g.id)).fields;
        QCOMPARE(membership.value(QStringLiteral("groupId")), Value(g.id));
        QCOMPARE(membership.value(QStringLiteral("role")), Value(QStringLiteral("ADMIN")));

        const auto invite = read(schema::invite(g.inviteCode)).fields;
        QCOMPARE(invite.value(QStringLiteral("groupId")), Value(g.id));
        QCOMPARE(invite.value(QStringLiteral("groupName")), Value(QStringLiteral("Porto")));
        QCOMPARE(invite.value(QStringLiteral("description")), Value(QStringLiteral("Summer\n")));
        QCOMPARE(invite.value(QStringLiteral("coverPhotoUrl")), Value(nullptr));
        QCOMPARE(invite.value(QStringLiteral("memberCount")), Value(1));
        QCOMPARE(invite.value(QStringLiteral("photoCount")), Value(0));
        QCOMPARE(invite.value(QStringLiteral("createdBy")), Value(p.uid));
        QCOMPARE(invite.value(QStringLiteral("expiresAt")), Value(nullptr));
        QCOMPARE(invite.value(QStringLiteral("revoked")), Value(false));

        const auto entries = readAll(schema::activity(g.id));
        // Creation leaves exactly one entry, which is why taking the first is enough here; after a
        // join the entry has to be searched for by type.
        QCOMPARE(entries.size(), 1);
        const auto entry = entries.first().fields;
        QCOMPARE(entry.value(QStringLiteral("type")), Value(QStringLiteral("GROUP_CREATED")));
        QCOMPARE(entry.value(QStringLiteral("groupName")), Value(QStringLiteral("Porto")));
        QCOMPARE(entry.value(QStringLiteral("actorId")), Value(p.uid));
        QCOMPARE(entry.value(QStringLiteral("actorName")), Value(QStringLiteral("Ana")));
        QCOMPARE(entry.value(QStringLiteral("actorPhotoUrl")), Value(photo));
        QCOMPARE(entry.value(QStringLiteral("createdAt")).type(), Value::Type::Timestamp);
    }

    // No profile: the admin is "Someone" without a photo; a blank description is none.
    void creationWithoutProfile()
    {
        Phone &p = phone();
        // The description shrinks to nothing when trimmed and is then stored as null, not as an
        // empty string.
        const auto result = sync(p.repo->createGroup(QStringLiteral("Porto"), QStringLiteral(" \t "), std::nullopt));
        QVERIFY2(result.isOk(), qPrintable(describe(result)));
        QCOMPARE(result.value().description, std::nullopt);
        QCOMPARE(result.value().recentMemberPhotos, QList<QString>());
        const QString gid = result.value().id;
        QCOMPARE(read(schema::group(gid)).fields.value(QStringLiteral("description")), Value(nullptr));
        // Without a photo the list is empty rather than null or holding a null entry, so a later
        // joiner's photo has a list to go into.
        QCOMPARE(read(schema::group(gid)).fields.value(QStringLiteral("recentMemberPhotos")), Value(ValueList()));
        const auto member = read(schema::member(gid, p.uid)).fields;
        QCOMPARE(member.value(QStringLiteral("name")), Value(QStringLiteral("Someone")));
        QCOMPARE(member.value(QStringLiteral("photoUrl")), Value(nullptr));
        const auto entry = readAll(schema::activity(gid)).first().fields;
        QCOMPARE(entry.value(QStringLiteral("actorName")), Value(QStringLiteral("Someone")));
        QCOMPARE(entry.value(QStringLiteral("actorPhotoUrl")), Value(nullptr));
    }

    // The columns follow min(taken + 1, 8) look-ups. Seven taken codes leave the eighth look-up to
    // succeed with six characters; with eight taken, all look-ups are used up and the code has
    // nine.
    void code_reservation_data()
    {
        QTest::addColumn<int>("taken");
        QTest::addColumn<int>("lookUps");
        QTest::addColumn<int>("codeLength");
        QTest::newRow("first free") << 0 << 1 << 6;
        QTest::newRow("three taken") << 3 << 4 << 6;
        QTest::newRow("seven taken") << 7 << 8 << 6;
        QTest::newRow("eight taken") << 8 << 8 << 9;
    }

    // Up to eight six-character look-ups, then a nine-character code unseen.
    void code_reservation()
    {
        QFETCH(int, taken);
        QFETCH(int, lookUps);
        QFETCH(int, codeLength);
        Phone &p = phone();
        // Set after phone() and used up by the probe, one for each invite read. Once it has run
        // out, look-ups reach the real database, which holds no invites yet and so reports the
        // code as free.
        m_probe->takenInvites = taken;
        const Group g = create(p);
        QCOMPARE(m_probe->readsUnder(QStringLiteral("invites/")), lookUps);
        QCOMPARE(g.inviteCode.size(), codeLength);
        for (const QChar c : g.inviteCode)
            QVERIFY(InviteCodes::alphabet().contains(c));
        // This read bypasses the probe, so it cannot be answered by a pretended document: the
        // invite was really written under the returned code.
        QVERIFY(read(schema::invite(g.inviteCode)).exists);
    }

    // A failed read or commit ends creation with the mapped error and leaves no roll behind.
    void creationFailuresWriteNothing()
    {
        Phone &p = phone(QStringLiteral("Ana"));
        // The creator's profile is read before anything is written. An unreachable profile ends
        // creation instead of being treated as missing, which would have stored the admin as
        // "Someone".
        m_probe->failReadsUnder = QStringLiteral("users/");
        auto result = sync(p.repo->createGroup(QStringLiteral("Porto"), std::nullopt, std::nullopt));
        QCOMPARE(describe(result), describe(Result<void>(AppError::offline())));
        QCOMPARE(m_probe->commits.load(), 0);

        // A failed look-up is neither a taken nor a free code: the command stops with the error
        // rather than trying further codes or committing an unchecked one.
        m_probe->failReadsUnder = QStringLiteral("invites/");
        result = sync(p.repo->createGroup(QStringLiteral("Porto"), std::nullopt, std::nullopt));
        QCOMPARE(result.error(), AppError::offline());
        QCOMPARE(m_probe->commits.load(), 0);

        m_probe->failReadsUnder.clear();
        m_probe->failCommits = true;
        result = sync(p.repo->createGroup(QStringLiteral("Porto"), std::nullopt, std::nullopt));
        QCOMPARE(result.error(), AppError::offline());
        // The probe counts a commit before failing it, so the counter cannot prove that nothing
        // was stored. The collections themselves are checked instead.
        QVERIFY(readAll(schema::groups()).isEmpty());
        QVERIFY(readAll(schema::memberships(p.uid)).isEmpty());
        QVERIFY(readAll(collection(QStringLiteral("invites"))).isEmpty());
    }

    // A cover that stores ends on the roll, its invite and the result alike;
    // one that cannot be prepared leaves a roll without a cover.
    void creationWithCover()
    {
        Phone &p = phone(QStringLiteral("Ana"));
        const auto result = sync(p.repo->createGroup(QStringLiteral("Porto"), std::nullopt,
                                                     writeImage(QStringLiteral("cover.jpg"), QSize(1600, 900))));
        QVERIFY2(result.isOk(), qPrintable(describe(result)));
        const Group &g = result.value();
        QVERIFY(g.coverPhotoUrl.has_value());
        QVERIFY2(g.coverPhotoUrl->startsWith(m_server->baseUrl()), qPrintable(*g.coverPhotoUrl));
        // The address has to name this roll's own cover object, so a cover stored under another
        // roll's id would fail.
        QVERIFY(g.coverPhotoUrl->contains(schema::coverObject(g.id)));
        QCOMPARE(read(schema::group(g.id)).fields.value(QStringLiteral("coverPhotoUrl")), Value(*g.coverPhotoUrl));
        QCOMPARE(read(schema::invite(g.inviteCode)).fields.value(QStringLiteral("coverPhotoUrl")),
                 Value(*g.coverPhotoUrl));

        // A .jpg name over plain text gets past a check of the extension and fails only once the
        // content is decoded.
        const QString notAnImage = testDir() + QStringLiteral("/notes.jpg");
        QFile file(notAnImage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain text, not a picture");
        file.close();
        const auto plain = sync(p.repo->createGroup(QStringLiteral("Lisbon"), std::nullopt,
                                                    QUrl::fromLocalFile(notAnImage)));
        // The unusable cover does not fail the command: "Lisbon" is created and its cover is null
        // in the result and the document.
        QVERIFY2(plain.isOk(), qPrintable(describe(plain)));
        QCOMPARE(plain.value().coverPhotoUrl, std::nullopt);
        QCOMPARE(read(schema::group(plain.value().id)).fields.value(QStringLiteral("coverPhotoUrl")), Value(nullptr));
    }

    // A messy code finds the invite; a member sees alreadyMember; joining
    // writes the member, the index, the counters and the entry; joining again
    // writes nothing.
    void previewThenJoin()
    {
        const QString anaPhoto = QStringLiteral("https://example.com/ana.jpg");
        const QString bo = QStringLiteral("https://example.com/bo.jpg");
        Phone &ana = phone(QStringLiteral("Ana"), anaPhoto);
        Phone &bob = phone(QStringLiteral("Bob"), bo);
        const Group g = sync(ana.repo->createGroup(QStringLiteral("Porto"), QStringLiteral("Summer"), std::nullopt)).value();
        // The entry takes the name the invite carries, not the roll's.
        sync(m_db->update(schema::invite(g.inviteCode), {{QStringLiteral("groupName"), QStringLiteral("Porto 2024")}}));

        // Lower-cases each character and follows it with "-", "_" or a space in turn. The code
        // ABC234 would become " \na-b_c 2-3_4 ", so case, separators and the leading line break
        // all have to be undone.
        QString messy = QStringLiteral(" \n");
        for (qsizetype i = 0; i < g.inviteCode.size(); ++i) {
            messy += g.inviteCode.at(i).toLower();
            messy += QStringLiteral("-_ ").at(i % 3);
        }
        const auto preview = sync(bob.repo->previewByInviteCode(messy));
        QVERIFY2(preview.isOk(), qPrintable(describe(preview)));
        QCOMPARE(preview.value().id, g.id);
        QCOMPARE(preview.value().name, QStringLiteral("Porto 2024"));
        QCOMPARE(preview.value().description, std::optional<QString>(QStringLiteral("Summer")));
        QCOMPARE(preview.value().memberCount, 1);
        QCOMPARE(preview.value().alreadyMember, false);
        // The same code gives the creator true and Bob false, so the flag depends on who asks and
        // is not a property of the invite.
        QCOMPARE(sync(ana.repo->previewByInviteCode(g.inviteCode)).value().alreadyMember, true);

        // Discards the commit made by creation, so that the count of one below belongs to the join
        // alone.
        m_probe->resetCounts();
        const auto joined = sync(bob.repo->joinByInviteCode(messy));
        QVERIFY2(joined.isOk(), qPrintable(describe(joined)));
        QCOMPARE(m_probe->commits.load(), 1);
        QCOMPARE(joined.value().id, g.id);
        QCOMPARE(joined.value().memberCount, 2);
        // The joiner's photo is added after the creator's. QList comparison is ordered, so putting
        // it in front would fail.
        QCOMPARE(joined.value().recentMemberPhotos, (QList<QString>{anaPhoto, bo}));
        QVERIFY(joined.value().lastActivityAt > 0);

        const auto member = read(schema::member(g.id, bob.uid)).fields;
        QCOMPARE(member.value(QStringLiteral("name")), Value(QStringLiteral("Bob")));
        QCOMPARE(member.value(QStringLiteral("photoUrl")), Value(bo));
        QCOMPARE(member.value(QStringLiteral("role")), Value(QStringLiteral("MEMBER")));
        QCOMPARE(member.value(QStringLiteral("photoCount")), Value(0));
        QCOMPARE(member.value(QStringLiteral("joinedAt")).type(), Value::Type::Timestamp);
        const auto membership = read(schema::membership(bob.uid, g.id)).fields;
        QCOMPARE(membership.value(QStringLiteral("groupId")), Value(g.id));
        QCOMPARE(membership.value(QStringLiteral("role")), Value(QStringLiteral("MEMBER")));

        // The roll now has two entries, GROUP_CREATED and MEMBER_JOINED, so the wanted one is
        // picked by type and not by position. If none matches, the snapshot stays at its default
        // and the exists check catches it.
        DocumentSnapshot joinedEntry;
        for (const auto &doc : readAll(schema::activity(g.id))) {
            if (doc.fields.value(QStringLiteral("type")) == Value(QStringLiteral("MEMBER_JOINED")))
                joinedEntry = doc;
        }
        QVERIFY(joinedEntry.exists);
        QCOMPARE(joinedEntry.fields.value(QStringLiteral("groupName")), Value(QStringLiteral("Porto 2024")));
        QCOMPARE(joinedEntry.fields.value(QStringLiteral("actorId")), Value(bob.uid));
        QCOMPARE(joinedEntry.fields.value(QStringLiteral("actorName")), Value(QStringLiteral("Bob")));
        QCOMPARE(joinedEntry.fields.value(QStringLiteral("actorPhotoUrl")), Value(bo));
        // The invite's counts stay as written.
        QCOMPARE(read(schema::invite(g.inviteCode)).fields.value(QStringLiteral("memberCount")), Value(1));

        // Twice, or the creator: the roll opens, nothing is written.
        m_probe->resetCounts();
        const auto again = sync(bob.repo->joinByInviteCode(g.inviteCode));
        // Compares the whole roll, so a repeated join may not move the member count, the photos or
        // the last activity time.
        QCOMPARE(again.value(), joined.value());
        // Still 2, not 3: the creator counts as a member and takes the same path as someone who
        // has already joined.
        QCOMPARE(sync(ana.repo->joinByInviteCode(g.inviteCode)).value().memberCount, 2);
        QCOMPARE(m_probe->commits.load(), 0);
    }

    // A joiner without a photo leaves the recent photos alone; one whose
    // photo is already listed does not add it twice.
    void joinersAndRecentPhotos()
    {
        // Ana and Twin share one address, which makes the second joiner's photo a duplicate while
        // the accounts stay distinct.
        const QString shared = QStringLiteral("https://example.com/same.jpg");
        Phone &ana = phone(QStringLiteral("Ana"), shared);
        Phone &anon = phone();
        Phone &twin = phone(QStringLiteral("Twin"), shared);
        const Group g = create(ana);
        const auto first = sync(anon.repo->joinByInviteCode(g.inviteCode));
        QVERIFY2(first.isOk(), qPrintable(describe(first)));
        QCOMPARE(first.value().recentMemberPhotos, QList<QString>{shared});
        const auto member = read(schema::member(g.id, anon.uid)).fields;
        QCOMPARE(member.value(QStringLiteral("name")), Value(QStringLiteral("Someone")));
        QCOMPARE(member.value(QStringLiteral("photoUrl")), Value(nullptr));
        const auto second = sync(twin.repo->joinByInviteCode(g.inviteCode));
        QCOMPARE(second.value().recentMemberPhotos, QList<QString>{shared});
        // The count goes from 1 to 2 to 3 while the photo list keeps its single entry, so neither
        // may be derived from the other.
        QCOMPARE(second.value().memberCount, 3);
    }

    void invite_checks_data()
    {
        QTest::addColumn<QString>("storedCode");
        QTest::addColumn<QVariantMap>("invite"); // fields; "-" for no document
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("inviteReads");

        const QString ok = QStringLiteral("ok");
        const QString invalid = QStringLiteral("invalidInviteCode");
        const QString expired = QStringLiteral("inviteExpired");
        const QString code = QStringLiteral("ABC234");
        const QVariantMap live{{QStringLiteral("groupId"), QStringLiteral("g1")}, {QStringLiteral("revoked"), false}};
        // Returns a changed copy of live, leaving the base untouched for the other rows. An
        // invalid QVariant removes the key, as the "no groupId" row needs.
        auto with = [&](const QString &key, const QVariant &value) {
            QVariantMap m = live;
            if (value.isValid())
                m.insert(key, value);
            else
                m.remove(key);
            return m;
        };
        const QVariantMap none{{QStringLiteral("-"), true}};

        QTest::newRow("live") << code << live << code << ok << 1;
        QTest::newRow("messy input") << code << live << QStringLiteral(" a b-c_2 3 4\n") << ok << 1;
        QTest::newRow("no invite") << code << none << code << invalid << 1;
        QVariantMap revokedAhead = with(QStringLiteral("revoked"), true);
        // The expiry is a minute ahead of the clock, so only the revoked flag can produce the
        // "inviteExpired" outcome.
        revokedAhead.insert(QStringLiteral("expiresAt"), kNow + 60'000);
        QTest::newRow("revoked, expiry ahead") << code << revokedAhead << code << expired << 1;
        // Only a boolean true revokes. The string "yes" is not read as one, and the invite stays
        // usable.
        QTest::newRow("revoked not a boolean") << code << with(QStringLiteral("revoked"), QStringLiteral("yes"))
                                               << code << ok << 1;
        // The expiry moment itself still counts as valid; the next row is one millisecond earlier
        // and is refused.
        QTest::newRow("expires now") << code << with(QStringLiteral("expiresAt"), kNow) << code << ok << 1;
        QTest::newRow("expired a millisecond ago")
            << code << with(QStringLiteral("expiresAt"), kNow - 1) << code << expired << 1;
        QTest::newRow("no groupId") << code << with(QStringLiteral("groupId"), QVariant()) << code << invalid << 1;
        QTest::newRow("blank groupId") << code << with(QStringLiteral("groupId"), QStringLiteral(" \t")) << code
                                       << invalid << 1;
        QTest::newRow("nine characters") << QStringLiteral("ABCDEFGHJ") << live << QStringLiteral("abcdefghj") << ok
                                         << 1;
        // Only separators, so nothing is left to look up. The zero shows that the code is rejected
        // before the database is asked.
        QTest::newRow("empty after normalising") << code << live << QStringLiteral(" - _ ") << invalid << 0;
        // A slash is not dropped like the separators are, or this would become the live ABC234 and
        // succeed. It also separates path segments, so it must not get into a document path.
        QTest::newRow("slash") << code << live << QStringLiteral("ABC/234") << invalid << 0;
        QTest::newRow("dot dot") << code << live << QStringLiteral("..") << invalid << 0;
    }

    // Preview and join agree on every invite check, in order.
    void invite_checks()
    {
        QFETCH(QString, storedCode);
        QFETCH(QVariantMap, invite);
        QFETCH(QString, input);
        QFETCH(QString, outcome);
        QFETCH(int, inviteReads);

        Phone &ana = phone(QStringLiteral("Ana"));
        Phone &bob = phone(QStringLiteral("Bob"));
        // Builds the least a join needs, a roll and one member, without createGroup, so that the
        // row alone decides what the invite contains.
        sync(m_db->set(schema::group(QStringLiteral("g1")), {{QStringLiteral("name"), QStringLiteral("Porto")},
                                                             {QStringLiteral("memberCount"), 1}}));
        sync(m_db->set(schema::member(QStringLiteral("g1"), ana.uid), {{QStringLiteral("role"), QStringLiteral("ADMIN")}}));
        if (!invite.contains(QStringLiteral("-"))) {
            ValueMap fields;
            for (auto it = invite.cbegin(); it != invite.cend(); ++it) {
                const QVariant &v = it.value();
                // QVariantMap has no Timestamp, so the rows carry milliseconds and are converted
                // here by key. Booleans keep their type and the rest become strings, which is how
                // "yes" reaches the database as text.
                if (it.key() == QStringLiteral("expiresAt"))
                    fields.insert(it.key(), Timestamp::fromMillis(v.toLongLong()));
                else if (v.typeId() == QMetaType::Bool)
                    fields.insert(it.key(), v.toBool());
                else
                    fields.insert(it.key(), v.toString());
            }
            fields.insert(QStringLiteral("groupName"), QStringLiteral("Porto"));
            sync(m_db->set(schema::invite(storedCode), fields));
        }

        m_probe->resetCounts();
        const auto preview = sync(bob.repo->previewByInviteCode(input));
        QCOMPARE(preview.isOk() ? ok() : kindOf(preview.error()), outcome);
        // Checked before joining, because the join looks the invite up again and would add to the
        // same count.
        QCOMPARE(m_probe->readsUnder(QStringLiteral("invites/")), inviteReads);
        QCOMPARE(m_probe->commits.load(), 0);

        const auto joined = sync(bob.repo->joinByInviteCode(input));
        QCOMPARE(joined.isOk() ? ok() : kindOf(joined.error()), outcome);
        // Preview committed nothing, so the count belongs to the join: one batch when the invite
        // is accepted, none when it is refused.
        QCOMPARE(m_probe->commits.load(), outcome == ok() ? 1 : 0);
        QCOMPARE(read(schema::member(QStringLiteral("g1"), bob.uid)).exists, outcome == ok());
    }

    // A roll gone from under its invite: the member path reports it, and a
    // newcomer's batch fails whole.
    void joinWithoutRoll()
    {
        Phone &ana = phone(QStringLiteral("Ana"));
        Phone &bob = phone(QStringLiteral("Bob"));
        const Group g = create(ana);
        // Removes just the roll's own document. The invite still leads to it and Ana is still
        // recorded as a member, so the two joins below reach the missing roll by different paths.
        sync(m_db->remove(schema::group(g.id)));
        QCOMPARE(sync(ana.repo->joinByInviteCode(g.inviteCode)).error(), AppError::groupNotFound());
        QCOMPARE(sync(bob.repo->joinByInviteCode(g.inviteCode)).error(), AppError::groupNotFound());
        // The batch also contained the member and membership documents, so finding neither shows
        // that it was not applied in part.
        QVERIFY(!read(schema::member(g.id, bob.uid)).exists);
        QVERIFY(!read(schema::membership(bob.uid, g.id)).exists);
    }

    // A commit that fails leaves nothing of the join; a failed read reports the mapped error.
    void joinFailures()
    {
        Phone &ana = phone(QStringLiteral("Ana"));
        Phone &bob = phone(QStringLiteral("Bob"));
        const Group g = create(ana);
        m_probe->failCommits = true;
        QCOMPARE(sync(bob.repo->joinByInviteCode(g.inviteCode)).error(), AppError::offline());
        QVERIFY(!read(schema::member(g.id, bob.uid)).exists);
        // The member count is still 1 and the single entry is the one from creation, so the failed
        // batch changed neither.
        QCOMPARE(read(schema::group(g.id)).fields.value(QStringLiteral("memberCount")), Value(1));
        QCOMPARE(readAll(schema::activity(g.id)).size(), 1);

        m_probe->failCommits = false;
        // The invite lies outside this prefix and still reads, so the error comes from a later
        // read of the roll's data. Both commands have to report it rather than take Bob for a
        // newcomer.
        m_probe->failReadsUnder = QStringLiteral("groups/");
        QCOMPARE(sync(bob.repo->previewByInviteCode(g.inviteCode)).error(), AppError::offline());
        QCOMPARE(sync(bob.repo->joinByInviteCode(g.inviteCode)).error(), AppError::offline());
    }

    // The administration commands reach the roll through the same repository.
    void administrationIsForwarded()
    {
        Phone &ana = phone(QStringLiteral("Ana"));
        const Group g = create(ana);
        QVERIFY(sync(ana.repo->updateGroup(g.id, QStringLiteral("Lisbon"), std::nullopt)).isOk());
        QCOMPARE(read(schema::group(g.id)).fields.value(QStringLiteral("name")), Value(QStringLiteral("Lisbon")));
        // The steps build on each other: the new code replaces the one from creation, the
        // revocation has to hit that new code, and leaving comes last because it ends the roll.
        const auto code = sync(ana.repo->regenerateInviteCode(g.id, std::nullopt));
        QVERIFY2(code.isOk(), qPrintable(describe(code)));
        QVERIFY(code.value() != g.inviteCode);
        QVERIFY(sync(ana.repo->revokeInvite(g.id)).isOk());
        QCOMPARE(read(schema::invite(code.value())).fields.value(QStringLiteral("revoked")), Value(true));
        QVERIFY(sync(ana.repo->leaveGroup(g.id)).isOk());
        // Ana was the only member, so her leaving removes the roll document itself.
        QVERIFY(!read(schema::group(g.id)).exists);
    }

private:
    static QString ok() { return QStringLiteral("ok"); }
};

// Starts a core application without a GUI, which is enough for the event loop and for QImage. The
// moc include after it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestGroupCommands)
#include "tst_group_commands.moc"
