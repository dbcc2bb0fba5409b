#pragma once

#include "store/AppNotice.h"

#include <QDialog>

#include <functional>

class AppButton;

struct NoticeSheetMetrics {
    int width = 460;
    int headerHorizontalPadding = 24;
    int headerVerticalPadding = 20;
    int titlePixelSize = 20;
    int messagePadding = 24;
    int messagePixelSize = 13;
    int barHorizontalPadding = 24;
    int barVerticalPadding = 16;
    int barSpacing = 12;
};

// The small sheet in which the window shows a notice of the store: the
// title on a header band, the message, and "知道了", which (like Return)
// runs `close`. Opened window-modal with open().
class NoticeSheet : public QDialog {
    Q_OBJECT

public:
    NoticeSheet(AppNotice notice, std::function<void()> close, QWidget *parent = nullptr);

    [[nodiscard]] static const NoticeSheetMetrics &metrics();

    [[nodiscard]] const AppNotice &notice() const { return m_notice; }
    [[nodiscard]] AppButton *closeButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    AppNotice m_notice;
    std::function<void()> m_close;
    AppButton *m_button = nullptr;
};
