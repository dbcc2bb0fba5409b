#pragma once

#include "payouts/PayoutFigures.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// The CSV the administrator takes to the bank: one line per payee who still
// has money to receive. UTF-8 with a byte-order mark, CR LF between lines
// and none after the last, every cell quoted. The list is opened in
// spreadsheets and its names are typed by members, so a text cell that a
// spreadsheet would run as a formula is written with a leading apostrophe.
namespace TransferList {

[[nodiscard]] QByteArray csv(const QList<PayoutRow> &rows);

// "<batch name made safe for a file name> 转账清单.csv", the name made safe
// as every exported file's name is (exportFileBaseName).
[[nodiscard]] QString suggestedFileName(const QString &budgetName);

// Writes `data` to `path` whole or not at all (an existing file stays as it
// was on failure). True when written.
[[nodiscard]] bool writeAtomically(const QString &path, const QByteArray &data);

inline const QString exportFailedText =
    QStringLiteral("无法导出转账清单，请检查保存位置和写入权限。");

} // namespace TransferList

// Offers the bytes in a file-save dialog opened with open(), never a nested
// event loop, and writes the chosen file atomically. Reports once, then
// deletes itself.
class TransferListExport : public QObject {
    Q_OBJECT

public:
    // The dialog is window-modal over `parent`'s window.
    static TransferListExport *start(QWidget *parent, QByteArray data, const QString &fileName);

    // The dialog, for tests.
    [[nodiscard]] QWidget *dialog() const;

signals:
    // Written: true; a failed write: false. Cancelling reports nothing.
    void finished(bool written);

private:
    TransferListExport(QWidget *parent, QByteArray data, const QString &fileName);

    QByteArray m_data;
    QPointer<QWidget> m_dialog;
};
