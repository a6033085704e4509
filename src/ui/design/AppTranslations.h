#pragma once

// Qt's own texts (file dialogs, message boxes, context menus of text fields) in Simplified Chinese,
// whatever the system locale: the interface is Chinese throughout.
namespace AppTranslations {

// Installs Qt's zh_CN translations into the running application; false when they are not installed.
bool installQtTranslations();

} // namespace AppTranslations
