/*
 * Looks up a symbol name in a fixed table, renders the matching SVG from the resources and
 * recolours it. Both pixmap overloads end in the one taking a colour, which asks the pixmap cache
 * before drawing. resourcePath has to run before a file is opened, because it also registers the
 * resources. As QPixmap and QPixmapCache are involved, pixmaps belong on the GUI thread.
 */
#include "ui/design/SymbolIcons.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QtMath>

// Q_INIT_RESOURCE cannot stand inside a namespace.
static void initialiseSymbolResources()
{
    // The argument is the base name of the .qrc file, so renaming that file means changing it here
    // too.
    Q_INIT_RESOURCE(icons);
}

namespace {

// Symbol name → Tabler file (outline/<name>.svg or filled/<name>.svg under resources/icons).
const QHash<QString, QString> &symbolFiles()
{
    // Built once, on the first call, and shared from then on. Several names may share a file:
    // "tray" and "tray.full" both give outline/inbox. A name ending in ".fill" may also map to an
    // outline drawing, as "bolt.shield.fill" does, so the folder can't be derived from the name.
    static const QHash<QString, QString> table = {
        {QStringLiteral("archivebox"), QStringLiteral("outline/archive")},
        {QStringLiteral("archivebox.fill"), QStringLiteral("filled/archive")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("outline/rotate-clockwise")},
        {QStringLiteral("arrow.down.app.fill"), QStringLiteral("filled/square-arrow-down")},
        {QStringLiteral("arrow.down.doc"), QStringLiteral("outline/file-download")},
        {QStringLiteral("arrow.down.doc.fill"), QStringLiteral("filled/file-download")},
        {QStringLiteral("arrow.right.circle.fill"), QStringLiteral("filled/circle-arrow-right")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("outline/refresh")},
        {QStringLiteral("arrow.triangle.branch"), QStringLiteral("outline/git-branch")},
        {QStringLiteral("arrow.up.forward.app"), QStringLiteral("outline/app-window")},
        {QStringLiteral("arrow.up.right.square"), QStringLiteral("outline/external-link")},
        {QStringLiteral("bolt.shield"), QStringLiteral("outline/shield-bolt")},
        {QStringLiteral("bolt.shield.fill"), QStringLiteral("outline/shield-bolt")},
        {QStringLiteral("building.columns"), QStringLiteral("outline/building-bank")},
        {QStringLiteral("calendar"), QStringLiteral("outline/calendar")},
        {QStringLiteral("calendar.badge.checkmark"), QStringLiteral("outline/calendar-check")},
        {QStringLiteral("calendar.badge.clock"), QStringLiteral("outline/calendar-time")},
        {QStringLiteral("calendar.badge.exclamationmark"), QStringLiteral("outline/calendar-exclamation")},
        {QStringLiteral("checkmark"), QStringLiteral("outline/check")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("outline/circle-check")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("filled/circle-check")},
        {QStringLiteral("checkmark.seal"), QStringLiteral("outline/rosette-discount-check")},
        {QStringLiteral("checkmark.seal.fill"), QStringLiteral("filled/rosette-discount-check")},
        {QStringLiteral("checkmark.shield"), QStringLiteral("outline/shield-check")},
        {QStringLiteral("checkmark.shield.fill"), QStringLiteral("filled/shield-check")},
        {QStringLiteral("chevron.down"), QStringLiteral("outline/chevron-down")},
        {QStringLiteral("chevron.right"), QStringLiteral("outline/chevron-right")},
        {QStringLiteral("chevron.up"), QStringLiteral("outline/chevron-up")},
        {QStringLiteral("clipboard"), QStringLiteral("outline/clipboard")},
        {QStringLiteral("clock"), QStringLiteral("outline/clock")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("outline/history")},
        {QStringLiteral("doc.badge.arrow.up"), QStringLiteral("outline/file-upload")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("outline/clipboard-copy")},
        {QStringLiteral("doc.on.clipboard.fill"), QStringLiteral("filled/clipboard-text")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("outline/copy")},
        {QStringLiteral("doc.richtext"), QStringLiteral("outline/file-text")},
        {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("outline/file-search")},
        {QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("filled/alert-circle")},
        {QStringLiteral("exclamationmark.shield"), QStringLiteral("outline/shield-exclamation")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("outline/alert-triangle")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("filled/alert-triangle")},
        {QStringLiteral("externaldrive.badge.xmark"), QStringLiteral("outline/database-x")},
        {QStringLiteral("externaldrive.fill"), QStringLiteral("filled/database")},
        {QStringLiteral("eye.slash"), QStringLiteral("outline/eye-off")},
        {QStringLiteral("eye.slash.fill"), QStringLiteral("outline/eye-off")},
        {QStringLiteral("folder"), QStringLiteral("outline/folder")},
        {QStringLiteral("folder.badge.gearshape"), QStringLiteral("outline/folder-cog")},
        {QStringLiteral("folder.badge.person.crop"), QStringLiteral("outline/folder-user")},
        {QStringLiteral("folder.badge.plus"), QStringLiteral("outline/folder-plus")},
        {QStringLiteral("folder.badge.questionmark"), QStringLiteral("outline/folder-question")},
        {QStringLiteral("folder.fill"), QStringLiteral("filled/folder")},
        {QStringLiteral("folder.fill.badge.checkmark"), QStringLiteral("outline/folder-check")},
        {QStringLiteral("gearshape"), QStringLiteral("outline/settings")},
        {QStringLiteral("hand.raised.fill"), QStringLiteral("outline/hand-stop")},
        {QStringLiteral("info.circle"), QStringLiteral("outline/info-circle")},
        {QStringLiteral("info.circle.fill"), QStringLiteral("filled/info-circle")},
        {QStringLiteral("ladybug.fill"), QStringLiteral("filled/bug")},
        {QStringLiteral("link"), QStringLiteral("outline/link")},
        {QStringLiteral("link.badge.plus"), QStringLiteral("outline/link-plus")},
        {QStringLiteral("list.bullet.clipboard"), QStringLiteral("outline/clipboard-list")},
        {QStringLiteral("list.clipboard.fill"), QStringLiteral("filled/clipboard-list")},
        {QStringLiteral("lock.macwindow"), QStringLiteral("outline/lock-square-rounded")},
        {QStringLiteral("lock.shield"), QStringLiteral("outline/shield-lock")},
        {QStringLiteral("lock.shield.fill"), QStringLiteral("filled/shield-lock")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("outline/search")},
        {QStringLiteral("message.badge.fill"), QStringLiteral("filled/message-dots")},
        {QStringLiteral("message.fill"), QStringLiteral("filled/message")},
        {QStringLiteral("minus.circle"), QStringLiteral("outline/circle-minus")},
        {QStringLiteral("network"), QStringLiteral("outline/network")},
        {QStringLiteral("person.2.badge.gearshape.fill"), QStringLiteral("outline/users-cog")},
        {QStringLiteral("person.crop.circle.badge.exclamationmark"), QStringLiteral("outline/user-exclamation")},
        {QStringLiteral("person.text.rectangle"), QStringLiteral("outline/id")},
        {QStringLiteral("play.fill"), QStringLiteral("filled/player-play")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("outline/help-circle")},
        {QStringLiteral("rectangle.portrait.and.arrow.right"), QStringLiteral("outline/logout")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("outline/layout-grid")},
        {QStringLiteral("text.viewfinder"), QStringLiteral("outline/text-scan-2")},
        {QStringLiteral("trash.slash"), QStringLiteral("outline/trash-off")},
        {QStringLiteral("tray"), QStringLiteral("outline/inbox")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("outline/download")},
        {QStringLiteral("tray.and.arrow.down.fill"), QStringLiteral("outline/download")},
        {QStringLiteral("tray.full"), QStringLiteral("outline/inbox")},
        {QStringLiteral("wrench.and.screwdriver.fill"), QStringLiteral("outline/tools")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("filled/circle-x")},
    };
    return table;
}

} // namespace

// Turns a symbol name into its resource path. Only the table is consulted: a path coming back
// doesn't prove that the SVG exists.
std::optional<QString> SymbolIcons::resourcePath(const QString &symbolName)
{
    // The icons live in this static library's resources, which the linker keeps only when registered.
    static const bool registered = (initialiseSymbolResources(), true);
    // The variable exists for its initialiser, which runs once on the first call, even when the
    // name turns out to be unknown.
    Q_UNUSED(registered);
    const auto found = symbolFiles().constFind(symbolName);
    if (found == symbolFiles().constEnd())
        return std::nullopt;
    // "folder" becomes ":/icons/outline/folder.svg".
    return QStringLiteral(":/icons/%1.svg").arg(found.value());
}

QStringList SymbolIcons::symbolNames()
{
    QStringList names = symbolFiles().keys();
    // A QHash gives its keys in no dependable order; sorting makes the list the same on every run.
    names.sort();
    return names;
}

QPixmap SymbolIcons::pixmap(const QString &symbolName, AppPalette::Token tint, int pixelSize, qreal devicePixelRatio)
{
    // The token is resolved here, so the pixmap keeps the colour of the appearance at the time of
    // the call. Callers have to ask again after the appearance changes.
    return pixmap(symbolName, AppPalette::color(tint), pixelSize, devicePixelRatio);
}

QPixmap SymbolIcons::pixmap(const QString &symbolName, const QColor &color, int pixelSize, qreal devicePixelRatio)
{
    const std::optional<QString> path = resourcePath(symbolName);
    // Leaves before anything is cached or allocated; callers get a null pixmap for an unknown name
    // or a size of zero or less.
    if (!path || pixelSize <= 0)
        return {};
    // Holds everything that affects the pixels, for example "symbol:folder:#ff112233:16:1.5".
    // HexArgb keeps the alpha, so the same colour at two opacities gets two entries. An input
    // added to the drawing below must be added here too, or stale pixmaps come back.
    const QString key = QStringLiteral("symbol:%1:%2:%3:%4")
                            .arg(symbolName, color.name(QColor::HexArgb))
                            .arg(pixelSize)
                            .arg(devicePixelRatio);
    QPixmap cached;
    // The cache may drop entries when it is full, so a miss can also happen for a symbol drawn
    // earlier; it is then simply drawn again.
    if (QPixmapCache::find(key, &cached))
        return cached;

    // Physical pixels, rounded up so that a fractional scale doesn't cut the symbol: 15 at 1.25 is
    // 18.75 and gives 19.
    const int side = qCeil(pixelSize * devicePixelRatio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the tinting below relies on alpha being zero
    // wherever the symbol has no ink.
    image.fill(Qt::transparent);
    {
        // Lives in its own block so that painting has ended before the image is converted.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(*path);
        // The files keep two units of their 24 empty on each side; a symbol of a font's size fills its
        // square, so all but one unit of that margin (where the strokes end) falls outside.
        const qreal margin = side / 22.0;
        // For a side of 22 the margin is 1 and the target runs from -1 to 23: 24 pixels for 24
        // units, with the outermost unit on each side clipped. For 44 the margin is 2 and each
        // unit takes two pixels.
        renderer.render(&painter, QRectF(-margin, -margin, side + 2 * margin, side + 2 * margin));
        // The files draw in one colour; paint the tint through their shape.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn keeps the fill only in proportion to the alpha already there: empty pixels stay
        // empty and smoothed edges stay soft. A half-transparent colour on a half-covered pixel
        // ends at a quarter.
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(image);
    // Makes a 32-pixel image at ratio 2 draw as 16 logical pixels. It must precede the insert,
    // since a cache hit is returned without further changes.
    result.setDevicePixelRatio(devicePixelRatio);
    // Whether the cache accepts the pixmap makes no difference to the caller, who gets the drawn
    // one either way.
    QPixmapCache::insert(key, result);
    return result;
}
