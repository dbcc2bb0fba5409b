#pragma once

#include "model/PayeeProfile.h"
#include "ui/AvatarCropSheet.h"

#include <QFileDialog>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class AppButton;
class MemberAvatar;
class PaletteLabel;

struct AvatarEditorMetrics {
    int avatarSize = 64;
    int rowSpacing = 16;
    int columnSpacing = 8;
};

// A picked picture on its way to the crop sheet; every pick gets its own id,
// so picking the same file twice frames it twice.
struct AvatarCropSource {
    QUuid id;
    QByteArray data;
};

// Sets or removes the avatar of a profile being edited: the avatar, an
// upload button and, while there is an avatar, a remove button. A picked
// JPEG or PNG is read on the avatar loader's worker and framed in the crop
// sheet; the cropped picture replaces the profile's own bytes and drops its
// storage key. Only the profile held here changes; saving it is the owner's job.
class AvatarEditor : public QWidget {
    Q_OBJECT

public:
    explicit AvatarEditor(const PayeeProfile &profile, QWidget *parent = nullptr);

    [[nodiscard]] static const AvatarEditorMetrics &metrics();

    [[nodiscard]] const PayeeProfile &profile() const { return m_profile; }
    // Replaces the profile from outside; emits nothing.
    void setProfile(const PayeeProfile &profile);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString errorText() const { return m_error; }
    // The open file picker and crop sheet, while they are open.
    [[nodiscard]] QFileDialog *filePicker() const { return m_picker; }
    [[nodiscard]] AvatarCropSheet *cropSheet() const { return m_sheet; }

    // Reads the file as if it had been picked.
    void pickFile(const QString &path);

signals:
    // The editor changed the profile (avatar set or removed).
    void profileEdited(const PayeeProfile &profile);
    // A picked file was read (or failed to be).
    void pickFinished();

private:
    void openPicker();
    void removeAvatar();
    void presentCropSheet(const AvatarCropSource &source);
    void setBusy(bool busy);
    void setError(const QString &error);
    void refresh();

    PayeeProfile m_profile;
    bool m_busy = false;
    QString m_error;

    MemberAvatar *m_avatar;
    AppButton *m_upload;
    AppButton *m_remove;
    PaletteLabel *m_errorLabel;
    QPointer<QFileDialog> m_picker;
    QPointer<AvatarCropSheet> m_sheet;
};
