#include "ui/design/AccessibleItemCells.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QList>

#include <climits>
#include <optional>

namespace {

// Stands in the cache for as long as it takes to learn the next identifier the cache gives.
class IdentifierProbe final : public QAccessibleInterface
{
public:
    bool isValid() const override { return false; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return nullptr; }
    QAccessibleInterface *parent() const override { return nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return {}; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::NoRole; }
    QAccessible::State state() const override { return {}; }
};

// The cache gives identifiers upwards from the first one and never one above the next it would give.
QList<QAccessible::Id> cachedIdentifiers()
{
    const QAccessible::Id next = QAccessible::registerAccessibleInterface(new IdentifierProbe);
    QAccessible::deleteAccessibleInterface(next);
    const QAccessible::Id first = next > QAccessible::Id(INT_MAX) ? QAccessible::Id(INT_MAX) + 1 : 1;
    QList<QAccessible::Id> identifiers;
    for (QAccessible::Id id = first; id < next; ++id) {
        if (QAccessible::accessibleInterface(id))
            identifiers.append(id);
    }
    return identifiers;
}

// Whether `table` answers twice with one interface for one cell; nullopt when it has none to ask for.
// A table that makes a new one each time keeps none; the two it made are released here.
std::optional<bool> keepsItsCells(QAccessibleInterface *table)
{
    if (table->childCount() <= 0)
        return std::nullopt;
    QAccessibleInterface *first = table->child(0);
    QAccessibleInterface *second = table->child(0);
    if (!first || !second)
        return std::nullopt;
    if (first == second)
        return true;
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(first));
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(second));
    return false;
}

bool holdsItemView(QObject *object)
{
    return qobject_cast<QAbstractItemView *>(object) || !object->findChildren<QAbstractItemView *>().isEmpty();
}

} // namespace

void AccessibleItemCells::install()
{
    [[maybe_unused]] static const AccessibleItemCells *const watcher = [] {
        auto *made = new AccessibleItemCells(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
}

void AccessibleItemCells::release()
{
    if (!QAccessible::isActive())
        return;
    QHash<QAccessibleInterface *, std::optional<bool>> tablesKeeping;
    QList<QAccessible::Id> unkept;
    for (const QAccessible::Id id : cachedIdentifiers()) {
        QAccessibleInterface *cell = QAccessible::accessibleInterface(id);
        if (!cell || cell->object() || !cell->tableCellInterface())
            continue;
        // A cell whose view is gone is kept by no one: a view's interface releases what it keeps as it goes.
        QAccessibleInterface *table = cell->tableCellInterface()->table();
        if (table) {
            auto keeping = tablesKeeping.find(table);
            if (keeping == tablesKeeping.end())
                keeping = tablesKeeping.insert(table, keepsItsCells(table));
            if (keeping->value_or(true))
                continue;
        }
        unkept.append(id);
    }
    for (const QAccessible::Id id : std::as_const(unkept))
        QAccessible::deleteAccessibleInterface(id);
}

bool AccessibleItemCells::eventFilter(QObject *watched, QEvent *event)
{
    // The widget and its models are still whole here; its deletion follows at once.
    if (event->type() == QEvent::DeferredDelete && watched->isWidgetType() && QAccessible::isActive()
        && holdsItemView(watched))
        release();
    return QObject::eventFilter(watched, event);
}
