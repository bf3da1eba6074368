/*
 * Turns face names into usable fonts and works out the extra spacing that brings a line to its
 * wanted height. A lookup first registers the bundled font files, then checks that the font
 * database has the exact weight and slant, and caches the answer by name. Callers get either that
 * face or the application's default font, so text can be drawn in both cases. The QML object
 * forwards to the same functions and can also open fonts ahead of use, in small steps on the event
 * loop.
 */
#include "UI/Theme/Fonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QTimer>
#include <mutex>

namespace brelic::ui {

Q_LOGGING_CATEGORY(lcFonts, "com.tavisto.shared.Fonts")

namespace {

const QHash<QString, FontFace> &faceTable()
{
    static const QHash<QString, FontFace> table{
        {QStringLiteral("Manrope-Regular"), {QStringLiteral("Manrope"), QFont::Normal, false}},
        {QStringLiteral("Manrope-SemiBold"), {QStringLiteral("Manrope"), QFont::DemiBold, false}},
        {QStringLiteral("Manrope-Bold"), {QStringLiteral("Manrope"), QFont::Bold, false}},
        {QStringLiteral("CormorantGaramond-SemiBold"),
         {QStringLiteral("Cormorant Garamond"), QFont::DemiBold, false}},
        {QStringLiteral("CormorantGaramond-MediumItalic"),
         {QStringLiteral("Cormorant Garamond"), QFont::Medium, true}},
        {QStringLiteral("JetBrainsMono-Medium"), {QStringLiteral("JetBrains Mono"), QFont::Medium, false}},
    };
    return table;
}

QFont faceFont(const FontFace &f, qreal size)
{
    QFont font(f.family);
    font.setWeight(QFont::Weight(f.weight));
    font.setItalic(f.italic);
    // Rounded to whole pixels and kept at 1 or more, since Qt rejects a pixel size of zero or
    // less: 13.5 gives 14 and 0.2 gives 1.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

// The installed family that has a style of exactly the face's weight and slant.
std::optional<QString> resolveFamily(const FontFace &f)
{
    // A family without the exact style counts as missing. Otherwise Qt would quietly pick the
    // nearest weight or slant, and isAvailable() would report a face that is not there.
    const QStringList styles = QFontDatabase::styles(f.family);
    for (const QString &style : styles) {
        if (QFontDatabase::weight(f.family, style) == f.weight && QFontDatabase::italic(f.family, style) == f.italic)
            return f.family;
    }
    return std::nullopt;
}

struct Bundle {
    bool ok = true;
    QStringList families;
};

// The files are registered once per process and the outcome is kept, including a failure, so later
// calls do not try again.
const Bundle &bundle()
{
    static const Bundle b = [] {
        Bundle out;
        QDirIterator it(QStringLiteral(":/brelic/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")});
        QStringList paths;
        while (it.hasNext())
            paths.append(it.next());
        // Sorting fixes the registration order, and with it the order of bundledFamilies(),
        // whatever order the iterator yields.
        paths.sort();
        if (paths.isEmpty()) {
            qCWarning(lcFonts) << "no bundled font files; every face falls back";
            out.ok = false;
        }
        for (const QString &path : std::as_const(paths)) {
            const int id = QFontDatabase::addApplicationFont(path);
            if (id < 0) {
                qCWarning(lcFonts) << "could not register" << path;
                out.ok = false;
                // One bad file marks the bundle as failed but does not stop the others from
                // loading.
                continue;
            }
            out.families.append(QFontDatabase::applicationFontFamilies(id));
        }
        return out;
    }();
    return b;
}

std::mutex &resolutionMutex()
{
    static std::mutex m;
    return m;
}

// Resolved once per face name; nothing when the face is missing.
std::optional<QString> resolvedFamily(const QString &name)
{
    // Returns before the cache is touched, so a call made too early does not record the face as
    // missing for good.
    if (!qGuiApp)
        return std::nullopt;
    Fonts::ensureLoaded();
    // Guards the cache below, which is shared by all callers.
    std::lock_guard lock(resolutionMutex());
    static QHash<QString, std::optional<QString>> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const auto f = Fonts::face(name);
    const auto family = f ? resolveFamily(*f) : std::nullopt;
    if (!family)
        qCWarning(lcFonts) << "font face" << name << "is missing; the default font stands in";
    // A missing face is cached too, so its warning is logged once and not on every text that asks
    // for it.
    cache.insert(name, family);
    return family;
}

} // namespace

std::optional<FontFace> Fonts::face(const QString &name)
{
    const auto &table = faceTable();
    auto it = table.constFind(name);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

bool Fonts::registerBundled()
{
    // The font database needs the application object. Checking here keeps an early call from
    // fixing a failed result in bundle().
    if (!qGuiApp)
        return false;
    return bundle().ok;
}

QStringList Fonts::bundledFamilies()
{
    if (!qGuiApp)
        return {};
    return bundle().families;
}

bool Fonts::isAvailable(const QString &name) { return resolvedFamily(name).has_value(); }

QFont Fonts::font(const QString &name, qreal size)
{
    if (const auto family = resolvedFamily(name)) {
        // Safe to dereference: a family is resolved only for names found in the table.
        FontFace f = *face(name);
        f.family = *family;
        return faceFont(f, size);
    }
    QFont fallback = QGuiApplication::font();
    fallback.setPixelSize(qMax(1, qRound(size)));
    return fallback;
}

qreal Fonts::naturalLineHeight(const QString &name, qreal size)
{
    // Measuring the default font would give its own spacing, so a missing face uses a fixed ratio
    // instead: size 10 gives 12.
    if (!isAvailable(name))
        return 1.2 * size;
    return QFontMetricsF(font(name, size)).lineSpacing();
}

qreal Fonts::lineSpacing(const QString &name, qreal size, qreal lineHeight)
{
    // For a missing face at size 10 the natural height is 12, so a line height of 16 gives 4. A
    // line height of 11 gives 0, as lines are never pulled closer together.
    return qMax<qreal>(0, lineHeight - naturalLineHeight(name, size));
}

qreal Fonts::lineSpacing(const QuorTextStyle &style)
{
    return lineSpacing(style.face, style.size, style.lineHeight);
}

FontsQml::FontsQml(QObject *parent) : QObject(parent) { Fonts::ensureLoaded(); }

QFont FontsQml::defaultFont() const { return QGuiApplication::font(); }

QuorTextStyle FontsQml::style(const QString &face, qreal size, qreal lineHeight, qreal tracking) const
{
    return QuorTextStyle{face, size, lineHeight, tracking};
}

QFont FontsQml::font(const QString &face, qreal size, qreal tracking) const
{
    QFont f = Fonts::font(face, size);
    // Tracking is an absolute distance added between letters, not a percentage of their width.
    if (tracking != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return f;
}

bool FontsQml::isAvailable(const QString &face) const { return Fonts::isAvailable(face); }

qreal FontsQml::naturalLineHeight(const QString &face, qreal size) const
{
    return Fonts::naturalLineHeight(face, size);
}

qreal FontsQml::lineSpacing(const QString &face, qreal size, qreal lineHeight) const
{
    return Fonts::lineSpacing(face, size, lineHeight);
}

void FontsQml::warmFaces(const QStringList &families)
{
    // Missing faces are skipped, because font() would return the default font for them and warm
    // that instead.
    for (auto it = faceTable().cbegin(); it != faceTable().cend(); ++it) {
        if (Fonts::isAvailable(it.key()))
            m_warming.append(Fonts::font(it.key(), 16));
    }
    for (const QString &family : families) {
        QFont font(family);
        font.setPixelSize(16);
        m_warming.append(font);
    }
    // A zero timer fires once control is back in the event loop, so the caller does not wait for
    // any font to open. Passing this as the context drops the call if the object is destroyed
    // first.
    QTimer::singleShot(0, this, &FontsQml::warmNext);
}

void FontsQml::warmNext()
{
    // A second warmFaces() call starts another chain of timers on the same list, so one chain may
    // find it already emptied by the other.
    if (m_warming.isEmpty())
        return;
    // Measuring loads the face's engine into this thread's font cache.
    (void)QFontMetricsF(m_warming.takeFirst()).height();
    // Queuing the next font, rather than looping, lets input and drawing run between two openings.
    if (!m_warming.isEmpty())
        QTimer::singleShot(0, this, &FontsQml::warmNext);
}

} // namespace brelic::ui
