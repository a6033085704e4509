#pragma once

class DeliveryStore;
class QWidget;

// "选择 Messages 数据库": a window-modal panel over `parent` that starts at the file in use, once a look at it
// has answered off the window's thread, and hands the chosen file to `store`. Opened, not run: the store may
// change while the panel is up.
void chooseMessagesDatabaseWithPanel(QWidget *parent, DeliveryStore &store);
