#pragma once

#include "model/Expected.h"
#include "model/Json.h"

#include <QString>

#include <optional>
#include <variant>

// The failure of a backend call: the HTTP status (0 when there was no usable
// reply) and the text shown to the user.
struct CloudFailure {
    int status = 0;
    QString message;
    // The request went out but its exchange broke off (a timeout or a
    // dropped connection): the backend may have acted on it all the same.
    bool interrupted = false;

    [[nodiscard]] QString description() const { return message; }
    friend bool operator==(const CloudFailure &, const CloudFailure &) = default;
};

// An account deletion that has not yet taken effect, as the sign-in reply
// reports it. Times are seconds since 1970.
struct DeletionPending {
    double deletionDue = 0;
    std::optional<double> requestedAt;
    QString ticket;

    [[nodiscard]] static DeletionPending fromJson(const JsonReader &reader);
};

// A sign-in refused because the account is being deleted; the caller offers
// the undo with `pending`.
struct DeletionPendingError {
    DeletionPending pending;

    [[nodiscard]] static QString description();
};

// A file-system failure of the file cache, with the system's own text.
struct FileError {
    QString message;
};

// Everything a cloud operation can fail with: a backend failure, a refused
// sign-in, a reply that does not decode, a body that cannot be encoded, or a
// file cache error. Each passes through to the caller unchanged.
class CloudError {
public:
    using Value = std::variant<CloudFailure, DeletionPendingError, JsonError, FileError>;

    CloudError(CloudFailure failure)
        : m_value(std::move(failure))
    {
    }
    CloudError(DeletionPendingError error)
        : m_value(std::move(error))
    {
    }
    CloudError(JsonError error)
        : m_value(std::move(error))
    {
    }
    CloudError(FileError error)
        : m_value(std::move(error))
    {
    }

    // The text to show the user.
    [[nodiscard]] QString description() const;

    [[nodiscard]] const CloudFailure *failure() const
    {
        return std::get_if<CloudFailure>(&m_value);
    }
    [[nodiscard]] const DeletionPendingError *deletionPending() const
    {
        return std::get_if<DeletionPendingError>(&m_value);
    }
    [[nodiscard]] const JsonError *decodingError() const
    {
        return std::get_if<JsonError>(&m_value);
    }
    [[nodiscard]] const FileError *fileError() const { return std::get_if<FileError>(&m_value); }

    // The HTTP-like status of a CloudFailure; nothing for the other kinds.
    [[nodiscard]] std::optional<int> status() const;

    [[nodiscard]] const Value &value() const { return m_value; }

private:
    Value m_value;
};

template <typename T> using CloudResult = Expected<T, CloudError>;

// A backend failure with this status and text.
[[nodiscard]] inline CloudError cloudFailure(int status, const QString &message)
{
    return CloudError(CloudFailure{status, message});
}

// The fixed texts of failures the client detects itself.
namespace CloudText {
inline const QString invalidAddress = QStringLiteral("服务器地址配置无效。");
inline const QString cannotConnect = QStringLiteral("无法连接服务器，请检查网络后重试。");
inline const QString invalidResponse = QStringLiteral("服务器响应无效。");
// "云端接口尚未部署或响应异常（<status>）。"
[[nodiscard]] QString unexpectedStatus(int status);
inline const QString notSignedIn = QStringLiteral("请先登录。");
inline const QString incompatibleWorkspace =
    QStringLiteral("云端数据格式不兼容，请检查后端版本和数据库迁移。");
inline const QString unreadableWorkspace = QStringLiteral("无法读取云端数据。");
inline const QString accountServiceMissing =
    QStringLiteral("服务器尚未部署 Vestrano 账号接口，请先完成后端部署。");
inline const QString captchaServiceOutdated =
    QStringLiteral("验证码服务尚未更新，请部署新版后端后再重试。此问题与账号是否登录无关。");
inline const QString deletionPending = QStringLiteral("账户正在注销中。");
// A password change whose exchange broke off after it went out.
inline const QString passwordOutcomeUnknown =
    QStringLiteral("无法确认密码是否已修改。如随后提示登录已失效，请用新密码重新登录；"
                   "否则请用当前密码重试。");
inline const QString avatarTooLarge = QStringLiteral("头像须小于64 KB，请重新裁剪上传。");
inline const QString attachmentTooLarge = QStringLiteral("附件不能超过1 MB。");
inline const QString noStorageReference = QStringLiteral("此附件没有可用的存储引用。");
inline const QString noReadAccess = QStringLiteral("无权读取此附件。");
inline const QString localFileOnly =
    QStringLiteral("此文件仅保存在上传者的原电脑。尚未配置R2，无法跨电脑预览或下载。");
inline const QString downloadTooLarge = QStringLiteral("云端附件超过1 MB。");
} // namespace CloudText
