/*
 * Translates one set of symbol names into the ligature names of an icon font, giving an empty
 * string when the name is unknown or the font is absent. ligatureFor looks the name up first and
 * asks for the font only on a match, so an unknown name never touches the font database.
 * Availability is cached across calls and dropped when the font database changes. The
 * function-level statics are shared by all callers, and mutexes guard the ones that change after
 * they are set up.
 */
#include "UI/Components/SystemSymbols.h"

#include "UI/Theme/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <optional>
#include <mutex>

namespace brelic::ui {

Q_LOGGING_CATEGORY(lcSymbols, "com.tavisto.shared.SystemSymbol")

namespace {

const QHash<QString, QString> &table()
{
    // Built on first use and constant afterwards, so lookups need no lock. isKnown and names read
    // the same table, so a new entry here is enough for all three.
    static const QHash<QString, QString> t{
        {QStringLiteral("arrow.clockwise"), QStringLiteral("refresh")},
        {QStringLiteral("arrow.down.to.line"), QStringLiteral("file_download")},
        {QStringLiteral("arrow.triangle.2.circlepath.camera"), QStringLiteral("flip_camera_ios")},
        {QStringLiteral("arrow.up.forward.app"), QStringLiteral("open_in_new")},
        {QStringLiteral("bell.fill"), QStringLiteral("notifications")},
        {QStringLiteral("bolt.badge.automatic"), QStringLiteral("flash_auto")},
        {QStringLiteral("bolt.fill"), QStringLiteral("flash_on")},
        {QStringLiteral("bolt.slash"), QStringLiteral("flash_off")},
        {QStringLiteral("camera.fill"), QStringLiteral("photo_camera")},
        {QStringLiteral("checkmark"), QStringLiteral("check")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("check_circle_outline")},
        {QStringLiteral("chevron.left"), QStringLiteral("chevron_left")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron_right")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("content_copy")},
        {QStringLiteral("ellipsis"), QStringLiteral("more_horiz")},
        {QStringLiteral("envelope"), QStringLiteral("mail_outline")},
        {QStringLiteral("eye"), QStringLiteral("visibility")},
        {QStringLiteral("eye.slash"), QStringLiteral("visibility_off")},
        {QStringLiteral("gearshape.fill"), QStringLiteral("settings")},
        {QStringLiteral("grid"), QStringLiteral("grid_on")},
        {QStringLiteral("house.fill"), QStringLiteral("home")},
        {QStringLiteral("link"), QStringLiteral("link")},
        {QStringLiteral("link.badge.plus"), QStringLiteral("add_link")},
        {QStringLiteral("pencil"), QStringLiteral("edit")},
        {QStringLiteral("person.2.fill"), QStringLiteral("people")},
        {QStringLiteral("person.3.fill"), QStringLiteral("groups")},
        {QStringLiteral("person.badge.plus"), QStringLiteral("person_add")},
        {QStringLiteral("person.crop.circle"), QStringLiteral("account_circle")},
        {QStringLiteral("person.fill"), QStringLiteral("person")},
        {QStringLiteral("photo"), QStringLiteral("image")},
        {QStringLiteral("photo.badge.plus"), QStringLiteral("add_photo_alternate")},
        {QStringLiteral("photo.on.rectangle"), QStringLiteral("photo_library")},
        {QStringLiteral("play.fill"), QStringLiteral("play_arrow")},
        {QStringLiteral("plus"), QStringLiteral("add")},
        {QStringLiteral("qrcode.viewfinder"), QStringLiteral("qr_code_scanner")},
        {QStringLiteral("rectangle.portrait.and.arrow.right"), QStringLiteral("logout")},
        {QStringLiteral("sparkles"), QStringLiteral("auto_awesome")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("save_alt")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("ios_share")},
        {QStringLiteral("star"), QStringLiteral("star_border")},
        {QStringLiteral("star.fill"), QStringLiteral("star")},
        {QStringLiteral("timer"), QStringLiteral("timer")},
        {QStringLiteral("trash"), QStringLiteral("delete_outline")},
        {QStringLiteral("trash.fill"), QStringLiteral("delete")},
        {QStringLiteral("xmark"), QStringLiteral("close")},
    };
    return t;
}

} // namespace

bool SystemSymbols::fontAvailable()
{
    // The font database needs an application object. This early answer is not cached, so a call
    // made once the application exists asks properly.
    if (!qGuiApp)
        return false;
    // Has to come before the query, or the application's own fonts might not be listed yet.
    Fonts::ensureLoaded();
    // Every symbol asks as it is made, and listing the font database's families
    // costs a scroll frame: the answer holds until the database changes.
    static std::mutex m;
    static QPointer<QGuiApplication> watched;
    static std::optional<bool> known;
    static quint64 changes = 0;
    quint64 asked = 0;
    {
        std::lock_guard lock(m);
        // True on the first call and again if the application object is replaced; the old answer
        // belonged to the former one. The connection uses the application as its context and so
        // ends with it, which is why it is made anew here.
        if (watched != qGuiApp) {
            watched = qGuiApp;
            known.reset();
            QObject::connect(
                qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                [] {
                    // The callback takes the same non-recursive mutex, so a change announced by a
                    // thread already holding it would deadlock.
                    std::lock_guard relock(m);
                    known.reset();
                    // The direct connection runs this inside the emitting call, so a change raised
                    // during the query is counted before the query returns.
                    ++changes;
                },
                Qt::DirectConnection);
        }
        if (known)
            return *known;
        // Remembers which state of the database the coming query belongs to.
        asked = changes;
    }
    // Outside the lock: the font database may announce a change while it answers.
    const bool present = QFontDatabase::families().contains(family());
    std::lock_guard lock(m);
    // Stores the answer only if nothing changed meanwhile: with 4 noted before the query and 5
    // now, the result is returned but not kept, and the next call asks again.
    if (changes == asked)
        known = present;
    return present;
}

QString SystemSymbols::ligatureFor(const QString &name)
{
    const auto &t = table();
    auto it = t.constFind(name);
    if (it != t.constEnd()) {
        // Without the font the ligature name would appear as ordinary letters, so an empty string
        // is returned instead.
        if (fontAvailable())
            return *it;
        static std::once_flag reported;
        // Logged once per process, even if the font appears and goes missing again later.
        std::call_once(reported, [] {
            qCWarning(lcSymbols) << "the symbol font" << family() << "is missing; symbols draw nothing";
        });
        return {};
    }
    static std::mutex m;
    static QSet<QString> reported;
    // Protects the set of reported names when several threads ask at once.
    std::lock_guard lock(m);
    // Each unknown name is logged the first time only, which keeps repeated requests from flooding
    // the log; an empty name is not logged at all.
    if (!name.isEmpty() && !reported.contains(name)) {
        reported.insert(name);
        qCWarning(lcSymbols) << "unknown system symbol" << name;
    }
    return {};
}

bool SystemSymbols::isKnown(const QString &name) { return table().contains(name); }

QStringList SystemSymbols::names()
{
    QStringList out = table().keys();
    // QHash gives its keys in no fixed order, so sorting makes the list the same on every run.
    out.sort();
    return out;
}

} // namespace brelic::ui
