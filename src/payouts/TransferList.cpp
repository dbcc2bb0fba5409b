/*
 * Builds the bank transfer CSV from payout rows, names its file, writes it atomically, and runs a
 * save dialog that writes the chosen path. csv drops rows with nothing left to pay, marks
 * member-typed text that could run as a formula, and quotes every cell. TransferListExport holds
 * the bytes until the dialog's callback runs; saving emits finished and then deletes the exporter,
 * while cancelling only deletes it.
 */
#include "payouts/TransferList.h"

#include "model/PeopleRules.h"
#include "packaging/ReportPackageArchive.h"
#include "ui/FileDialogs.h"

#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace TransferList {

namespace {

// A cell a spreadsheet would run as a formula.
bool looksLikeFormula(const QString &cell)
{
    const QString trimmed = cell.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Checked after trimming, so " =SUM(A1)" still counts, and a name typed as "-5" is written as
    // "'-5".
    const QChar first = trimmed.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@';
}

QString quoted(QString cell)
{
    // Doubling inner quotes keeps them inside the cell: a"b becomes "a""b".
    cell.replace(u'"', u"\"\""_s);
    return u'"' + cell + u'"';
}

// Member-typed text, guarded; amounts are written by the program and go as
// they are (a negative amount never reaches the list).
QString textCell(const QString &text)
{
    return quoted(looksLikeFormula(text) ? u'\'' + text : text);
}

QString amountCell(const Decimal &value)
{
    return quoted(value.toString());
}

} // namespace

QByteArray csv(const QList<PayoutRow> &rows)
{
    QStringList lines;
    lines.append(u"\"姓名\",\"FPS 收款姓名\",\"FPS 手机号码\",\"应发\",\"已发\",\"待发\""_s);
    for (const PayoutRow &row : rows) {
        const Decimal rest = row.rest();
        // Zero and negative rest are skipped, so fully paid and overpaid payees never appear.
        if (!(rest > Decimal(0)))
            continue;
        const QString phone =
            row.profile.phone.isEmpty() ? QString() : u"(+852) "_s + row.profile.phone;
        lines.append(QStringList{textCell(fullName(row.profile)), textCell(row.profile.fpsName),
                                 textCell(phone), amountCell(row.due), amountCell(row.paid),
                                 amountCell(rest)}
                         .join(u','));
    }
    // The byte-order mark goes first so spreadsheets read the file as UTF-8; the join puts CR LF
    // only between lines.
    return (QChar(0xFEFF) + lines.join(u"\r\n"_s)).toUtf8();
}

QString suggestedFileName(const QString &budgetName)
{
    return exportFileBaseName(budgetName) + u" 转账清单.csv"_s;
}

bool writeAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write cancels, so the target file is never replaced by partial data.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace TransferList

TransferListExport::TransferListExport(QWidget *parent, QByteArray data, const QString &fileName)
    : QObject(parent)
    , m_data(std::move(data))
{
    // The callback may run after the exporter is gone; the QPointer lets it return without
    // touching it.
    QPointer<TransferListExport> self(this);
    QFileDialog *dialog = FileDialogs::saveFile(
        parent ? parent->window() : nullptr,
        {u"导出转账清单"_s, u"CSV (*.csv)"_s, u"csv"_s, fileName}, [self](const QString &path) {
            if (!self)
                return;
            const bool written = TransferList::writeAtomically(path, self->m_data);
            emit self->finished(written);
            self->deleteLater();
        });
    m_dialog = dialog;
    connect(dialog, &QFileDialog::rejected, this, [this] { deleteLater(); });
}

TransferListExport *TransferListExport::start(QWidget *parent, QByteArray data,
                                              const QString &fileName)
{
    return new TransferListExport(parent, std::move(data), fileName);
}

QWidget *TransferListExport::dialog() const
{
    return m_dialog;
}
