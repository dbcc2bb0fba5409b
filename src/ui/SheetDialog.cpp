#include "ui/SheetDialog.h"

#include "ui/Palette.h"

#include <QPainter>

SheetDialog::SheetDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
}

void SheetDialog::reject()
{
    // The window's close button and Escape both come through here.
    if (!m_dismissible)
        return;
    QDialog::reject();
}

void SheetDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::background());
}
