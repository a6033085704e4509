// A window with a tree and a list over one model and Qt's file chooser opened over it as the program
// opens its choosers, with the look a launch sets, for an assistive-technology client to read. It says
// "window up" once shown. The first line on its standard input closes the chooser as a cancel does and
// deletes the views as a page going deletes them, the tree first: once the tree is gone it says whether
// the list still answers with the cell it gave before ("list keeps its cells yes"), and "closed" once all
// three are gone. When its
// input ends it says "cells left <number>", the cell interfaces Qt's accessibility cache still holds for
// views that are gone, and ends with 0 through the application object's teardown.
//
// usage: tessarune_test_accessible_views
// Reads the home from HOME and the XDG variables; the display and the buses from the environment.

#include "app/ApplicationLook.h"
#include "ui/design/ChoicePanel.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <climits>
#include <cstdio>

namespace {

void say(const QByteArray &line)
{
    std::printf("tessarune-accessible-views: %s\n", line.constData());
    std::fflush(stdout);
}

// The cache numbers its interfaces upwards from 2^31; a long run of free numbers is past the last.
int cellsOfGoneViews()
{
    int left = 0;
    int free = 0;
    for (QAccessible::Id id = QAccessible::Id(INT_MAX) + 1; free < 100000; ++id) {
        QAccessibleInterface *found = QAccessible::accessibleInterface(id);
        if (!found) {
            ++free;
            continue;
        }
        free = 0;
        if (!found->object() && found->tableCellInterface() && !found->tableCellInterface()->table())
            ++left;
    }
    return left;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessarune-accessible-views"));
    const ApplicationLook look;

    QWidget window;
    auto *model = new QStandardItemModel(0, 2, &window);
    for (int row = 0; row < 30; ++row) {
        auto *parent = new QStandardItem(QStringLiteral("案件 %1").arg(row));
        parent->appendRow({new QStandardItem(QStringLiteral("文书")), new QStandardItem(QStringLiteral("已归档"))});
        model->appendRow({parent, new QStandardItem(QStringLiteral("待核"))});
    }
    auto *column = new QVBoxLayout(&window);
    QPointer<QTreeView> tree = new QTreeView;
    tree->setModel(model);
    tree->expandAll();
    QPointer<QListView> list = new QListView;
    list->setModel(model);
    column->addWidget(tree);
    column->addWidget(list);
    window.resize(900, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 30000))
        return 3;
    QPointer<QFileDialog> chooser = makeChoicePanel(&window, QStringLiteral("选择文件夹"));
    chooser->setViewMode(QFileDialog::Detail);
    openChoicePanel(chooser, {});
    say("window up");

    QFile input;
    if (!input.open(0, QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 4;
    QSocketNotifier commands(input.handle(), QSocketNotifier::Read);
    // The list goes after the tree: the cells released as the tree goes are none of those the list keeps.
    QAccessibleInterface *listCell = nullptr;
    QTimer goneCheck;
    QObject::connect(&goneCheck, &QTimer::timeout, [&] {
        if (list && !tree) {
            const QAccessibleInterface *listReading = QAccessible::queryAccessibleInterface(list);
            say(QByteArray("list keeps its cells ") + (listReading->child(0) == listCell ? "yes" : "no"));
            list->deleteLater();
            list.clear();
            return;
        }
        if (chooser || tree || list)
            return;
        goneCheck.stop();
        say("closed");
    });
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        if (input.readLine().isEmpty()) {
            commands.setEnabled(false);
            say("cells left " + QByteArray::number(cellsOfGoneViews()));
            QApplication::quit();
            return;
        }
        if (chooser)
            chooser->reject();
        listCell = QAccessible::queryAccessibleInterface(list)->child(0);
        tree->deleteLater();
        goneCheck.start(50);
    });
    return QApplication::exec();
}
