#include "ui/SheetDialog.h"

#include "ui/Palette.h"
#include "ui/SheetPresentation.h"

#include <QLayout>
#include <QPainter>

SheetDialog::SheetDialog(QWidget *parent)
    : QDialog(parent)
    , m_presentation(new SheetPresentation(this))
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
    painter.end();
    paintSheetBorder(this);
}

void SheetDialog::fitHeightToContent(int width)
{
    QLayout *column = layout();
    if (!column)
        return;
    column->activate();
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                   : column->totalSizeHint().height();
    setFixedSize(width, height);
}
