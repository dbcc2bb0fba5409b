#pragma once

#include "cloud/DeveloperStatus.h"
#include "model/CompressionPolicy.h"
#include "ui/AppButton.h"
#include "ui/Panel.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class AppCheckbox;
class SectionTabs;
class SymbolLabel;
class UniformTextField;
class WorkspaceStore;

// Runs after a successful save, on the main thread; the page reloads there.
using SavedCallback = std::function<QCoro::Task<>()>;

// The photo size titles: whole kB below 1,000,000 bytes, whole MB from there.
[[nodiscard]] QString decimalByteText(qint64 bytes);

// The attachment compression policy of the backend. Every change sends a whole
// policy; the controls keep showing the policy handed in until the page's
// reload brings the backend's new one.
class CompressionSettingsPanel : public Panel {
    Q_OBJECT

public:
    static inline const QList<qint64> photoSizes = {100'000, 200'000, 500'000, 1'000'000};

    CompressionSettingsPanel(WorkspaceStore *store, SavedCallback saved, QWidget *parent = nullptr);
    void setPolicy(const CompressionPolicy &policy);
    [[nodiscard]] const CompressionPolicy &policy() const { return m_policy; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString error() const { return m_error; }

    void saveAction(CompressionPolicy policy);

    [[nodiscard]] AppCheckbox *pdfToggle() const { return m_pdf; }
    [[nodiscard]] AppCheckbox *imagesToggle() const { return m_images; }
    [[nodiscard]] SectionTabs *sizeTabs() const { return m_sizes; }
    [[nodiscard]] QWidget *sizeRow() const { return m_sizeRow; }

private:
    QCoro::Task<> save(CompressionPolicy policy);
    void showPolicy();
    void setBusy(bool busy);
    void setError(const QString &error);

    QPointer<WorkspaceStore> m_store;
    SavedCallback m_saved;
    CompressionPolicy m_policy;
    bool m_busy = false;
    QString m_error;
    AppCheckbox *m_pdf;
    AppCheckbox *m_images;
    QWidget *m_sizeRow;
    SectionTabs *m_sizes;
    SymbolLabel *m_errorLine;
};

// The backend's e-mail sending state and its daily limit.
class EmailLimitPanel : public Panel {
    Q_OBJECT

public:
    EmailLimitPanel(WorkspaceStore *store, SavedCallback saved, QWidget *parent = nullptr);
    void setEmail(const DeveloperStatus::EmailStatus &email);

    // Numeric characters only, at most 5 of them.
    [[nodiscard]] static QString filterText(const QString &text);
    // An optional sign and ASCII digits, nothing else, within 64 bits.
    [[nodiscard]] static std::optional<qint64> parseDecimalInt(const QString &text);
    // The typed limit when it reads and lies within 0...maximum.
    [[nodiscard]] std::optional<qint64> parsedLimit() const;
    [[nodiscard]] bool canSave() const;
    void saveAction();

    [[nodiscard]] UniformTextField *field() const { return m_field; }
    [[nodiscard]] AppButton *saveButton() const { return m_save; }
    [[nodiscard]] QString error() const { return m_error; }

private:
    QCoro::Task<> save(qint64 limit);
    void textEdited(const QString &text);
    void refreshButton();
    void setError(const QString &error);

    QPointer<WorkspaceStore> m_store;
    SavedCallback m_saved;
    std::optional<DeveloperStatus::EmailStatus> m_email;
    bool m_busy = false;
    QString m_error;
    SymbolLabel *m_state;
    PaletteLabel *m_sent;
    UniformTextField *m_field;
    AppButton *m_save;
    SymbolLabel *m_errorLine;
};

struct RoleTransferButtonMetrics {
    // Room on each side of the text, inside the button's own padding.
    int labelSidePadding = 24;
    // The symbol's frame, over the leading room.
    int symbolFrameWidth = 16;
};

// "转让开发者权限": the text with room on both sides and the hand-over
// symbol laid over the leading room. The symbol is painted, not a widget of
// its own, so assistive technology hears only the text.
class RoleTransferButton : public AppButton {
    Q_OBJECT

public:
    explicit RoleTransferButton(QWidget *parent = nullptr);

    [[nodiscard]] static const RoleTransferButtonMetrics &metrics();
    static inline const QString symbolName =
        QStringLiteral("person.crop.circle.badge.arrow.trianglehead.counterclockwise");
    // Where the symbol is painted.
    [[nodiscard]] QRectF symbolRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Pause or resume uploads, start a cleanup, hand the developer role on.
class DeveloperActionsPanel : public Panel {
    Q_OBJECT

public:
    DeveloperActionsPanel(std::function<void()> pause, std::function<void()> cleanup,
                          std::function<void()> transfer, QWidget *parent = nullptr);
    void setState(const DeveloperStatus &status, bool busy);
    [[nodiscard]] QWidget *row() const { return m_row; }
    [[nodiscard]] AppButton *pauseButton() const { return m_pause; }
    [[nodiscard]] RoleTransferButton *transferButton() const { return m_transfer; }

private:
    QWidget *m_row;
    AppButton *m_pause;
    RoleTransferButton *m_transfer;
};
