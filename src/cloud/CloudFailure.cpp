/*
 * Decodes the pending account deletion from a sign-in reply and turns each kind of CloudError into
 * the text shown to the user. A CloudFailure carries its own message, a refused sign-in gets a
 * fixed text, and decode and file errors give their own text.
 */
#include "cloud/CloudFailure.h"

#include "model/ServerTime.h"

using namespace Qt::StringLiterals;

// deletionDue and ticket are read as required fields; requestedAt may be absent.
DeletionPending DeletionPending::fromJson(const JsonReader &reader)
{
    DeletionPending pending;
    pending.deletionDue = readServerTime(reader, "deletionDue"_L1);
    pending.requestedAt = readOptServerTime(reader, "requestedAt"_L1);
    pending.ticket = reader.string("ticket"_L1);
    return pending;
}

QString DeletionPendingError::description()
{
    return CloudText::deletionPending;
}

QString CloudError::description() const
{
    struct Describe {
        QString operator()(const CloudFailure &failure) const { return failure.message; }
        QString operator()(const DeletionPendingError &) const
        {
            return DeletionPendingError::description();
        }
        QString operator()(const JsonError &error) const { return error.text(); }
        QString operator()(const FileError &error) const { return error.message; }
    };
    // std::visit calls the Describe overload for whichever alternative m_value holds, so a new
    // type in CloudError::Value needs an overload here or this will not compile.
    return std::visit(Describe{}, m_value);
}

std::optional<int> CloudError::status() const
{
    // Only a CloudFailure has a status; one made without a usable reply still gives 0 here, not
    // nothing.
    if (const auto *f = failure())
        return f->status;
    return std::nullopt;
}

QString CloudText::unexpectedStatus(int status)
{
    // %1 takes the status number, so 503 gives the text ending in （503）。
    return QStringLiteral("云端接口尚未部署或响应异常（%1）。").arg(status);
}
