#pragma once

#include "store/AppNotice.h"
#include "ui/SheetDialog.h"

#include <functional>

class AppButton;
class PaletteLabel;

struct NoticeSheetMetrics {
    int width = 460;
    int messagePadding = 24;
    int messagePixelSize = 13;
};

// The small sheet in which the window shows a notice of the store: the
// title on a header band, the message, and "知道了", its default button:
// it runs `close`, and so does Return wherever the keyboard is in the
// sheet. Open it with open().
class NoticeSheet : public SheetDialog {
    Q_OBJECT

public:
    NoticeSheet(AppNotice notice, std::function<void()> close, QWidget *parent = nullptr);

    [[nodiscard]] static const NoticeSheetMetrics &metrics();

    [[nodiscard]] const AppNotice &notice() const { return m_notice; }
    [[nodiscard]] AppButton *closeButton() const { return m_button; }
    [[nodiscard]] PaletteLabel *messageLabel() const { return m_message; }

private:
    void runClose();

    AppNotice m_notice;
    std::function<void()> m_close;
    AppButton *m_button = nullptr;
    PaletteLabel *m_message = nullptr;
};
