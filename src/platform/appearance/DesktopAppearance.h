#pragma once

#include <QObject>

#include <optional>

// The desktop's colour-scheme preference as the settings portal reports it.
enum class DesktopColorScheme { noPreference, prefersDark, prefersLight };

// What the desktop says about light or dark and about motion; `changed()` whenever either changes.
// An absent value means the desktop does not say (no portal, or the key is unknown).
class DesktopAppearance : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~DesktopAppearance() override = default;

    virtual std::optional<DesktopColorScheme> colorScheme() const = 0;
    virtual std::optional<bool> animationsEnabled() const = 0;

Q_SIGNALS:
    void changed();
};
