/*
 * Edits the avatar of a PayeeProfile held by the widget. openPicker shows a file dialog, pickFile
 * loads the chosen file through AvatarLoader in a coroutine, and presentCropSheet opens an
 * AvatarCropSheet whose save action writes the cropped bytes into m_profile and emits
 * profileEdited. Every change goes through refresh(), which updates the avatar, the remove
 * button's visibility and the buttons' busy state. m_picker and m_sheet are QPointers, so each
 * becomes null if its dialog is deleted.
 */
#include "ui/AvatarEditor.h"

#include "ui/AppButton.h"
#include "ui/AvatarCropSheet.h"
#include "ui/AvatarLoader.h"
#include "ui/DisabledFocus.h"
#include "ui/FileDialogs.h"
#include "ui/MemberAvatar.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QPointer>

AvatarEditor::AvatarEditor(const PayeeProfile &profile, QWidget *parent)
    : QWidget(parent)
    , m_profile(profile)
{
    const AvatarEditorMetrics &m = metrics();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m.columnSpacing);

    auto *row = new QHBoxLayout;
    row->setSpacing(m.rowSpacing);
    m_avatar = new MemberAvatar(m_profile, m.avatarSize, this);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(m.columnSpacing);
    m_upload = new AppButton(QStringLiteral("上传头像"), this);
    connect(m_upload, &QAbstractButton::clicked, this, &AvatarEditor::openPicker);
    buttons->addWidget(m_upload, 0, Qt::AlignLeft);
    row->addLayout(buttons);
    row->addStretch(1);
    m_remove = new AppButton(QStringLiteral("移除"), {AppButtonKind::danger, false}, this);
    connect(m_remove, &QAbstractButton::clicked, this, &AvatarEditor::removeAvatar);
    row->addWidget(m_remove, 0, Qt::AlignVCenter);
    column->addLayout(row);

    m_errorLabel = new PaletteLabel(QString(), systemRedColor(), uiFont(textStyles().caption),
                                    TextWrap::wrap, this);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    refresh();
}

const AvatarEditorMetrics &AvatarEditor::metrics()
{
    static const AvatarEditorMetrics m;
    return m;
}

void AvatarEditor::setProfile(const PayeeProfile &profile)
{
    m_profile = profile;
    refresh();
}

void AvatarEditor::refresh()
{
    m_avatar->setProfile(m_profile);
    // Either stored bytes or a storage key count as an avatar that can be removed.
    m_remove->setVisible(m_profile.avatarData.has_value() ||
                         m_profile.avatarStorageKey.has_value());
    m_upload->setText(m_busy ? QStringLiteral("正在处理…") : QStringLiteral("上传头像"));
    DisabledFocus::setPartEnabled(m_upload, !m_busy);
    DisabledFocus::setPartEnabled(m_remove, !m_busy);
}

void AvatarEditor::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void AvatarEditor::setError(const QString &error)
{
    m_error = error;
    m_errorLabel->setText(error);
    m_errorLabel->setVisible(!error.isEmpty());
}

void AvatarEditor::openPicker()
{
    // Only one picker opens at a time, and none opens while a file is being read.
    if (m_busy || m_picker)
        return;
    // A cancelled picker changes nothing and says nothing.
    QFileDialog *picker = FileDialogs::openFiles(
        window(),
        {QStringLiteral("上传头像"),
         QStringLiteral("JPG 或 PNG 图片 (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)")},
        false, [this](const QStringList &paths) { pickFile(paths.first()); });
    // Clearing m_picker when the dialog finishes allows the next pick.
    connect(picker, &QDialog::finished, this, [this] { m_picker = nullptr; });
    m_picker = picker;
}

void AvatarEditor::pickFile(const QString &path)
{
    if (m_busy)
        return;
    setBusy(true);
    QPointer<AvatarEditor> self(this);
    [](QPointer<AvatarEditor> self, QString path) -> QCoro::Task<> {
        const AvatarLoader::Result result = co_await AvatarLoader::shared().load(path);
        // If the editor was deleted during the load, the result is dropped.
        if (!self)
            co_return;
        if (result.hasValue()) {
            // Busy is cleared before the sheet opens, and a success also clears any earlier error.
            self->setError(QString());
            self->setBusy(false);
            // A fresh id for each pick gives the sheet its own object name, even when the same
            // file is picked again.
            self->presentCropSheet({QUuid::createUuid(), result.value()});
        } else {
            self->setError(QStringLiteral("无法读取头像，请选择不超过 5 MB 的 JPG 或 PNG 图片。"));
            self->setBusy(false);
        }
        emit self->pickFinished();
    }(self, path);
}

void AvatarEditor::presentCropSheet(const AvatarCropSource &source)
{
    // An older sheet that is still open is closed before the new one replaces it.
    if (m_sheet)
        m_sheet->close();
    QPointer<AvatarEditor> self(this);
    auto *sheet = new AvatarCropSheet(
        source.data,
        [self](QByteArray avatar) {
            // The save action holds a QPointer because the sheet is parented to the top window and
            // can outlive this editor.
            if (!self)
                return;
            self->m_profile.avatarData = std::move(avatar);
            // The storage key is dropped so the profile no longer refers to the stored file, only
            // to the new bytes.
            self->m_profile.avatarStorageKey.reset();
            self->refresh();
            emit self->profileEdited(self->m_profile);
        },
        window());
    sheet->setObjectName(source.id.toString(QUuid::WithoutBraces));
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // The check keeps an older sheet's finished signal from clearing the pointer to a newer
        // sheet.
        if (m_sheet == sheet)
            m_sheet = nullptr;
    });
    m_sheet = sheet;
    sheet->open();
}

void AvatarEditor::removeAvatar()
{
    m_profile.avatarData.reset();
    m_profile.avatarStorageKey.reset();
    refresh();
    // Only profileEdited carries the removal out; saving the profile is left to the receiver.
    emit profileEdited(m_profile);
}
