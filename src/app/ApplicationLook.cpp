/*
 * Sets the process-wide Qt state in one constructor run: desktop name, locale, translations,
 * style, accessibility hooks, font, appearance and window icon. The only state kept afterwards is
 * the desktop appearance source.
 */
#include "ApplicationLook.h"

#include "app/ApplicationIcon.h"
#include "ui/design/AccessibleItemCells.h"
#include "ui/design/AccessibleScrollArea.h"
#include "ui/design/AppAppearance.h"
#include "ui/design/AppFonts.h"
#include "ui/design/AppStyle.h"
#include "ui/design/AppTranslations.h"

#include <QApplication>
#include <QLocale>

ApplicationLook::ApplicationLook()
{
    // Wayland matches the window to the installed desktop entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tessarune.Tessarune"));

    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
    AppTranslations::installQtTranslations();
    AppStyle::install();
    AccessibleScrollArea::install();
    AccessibleItemCells::install();
    QApplication::setFont(AppFonts::applicationFont());

    // The appearance takes a pointer to the member. This comes before the icon is set, because the
    // icon's tiles are drawn in whatever appearance is current when they are first asked for.
    AppAppearance::shared().follow(&m_desktopAppearance);
    QApplication::setWindowIcon(applicationIcon());
}
