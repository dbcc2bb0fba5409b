/*
 * Turns each local account error into the text the user sees; the error values carry no text of
 * their own.
 */
#include "store/AccountService.h"

using namespace Qt::StringLiterals;

QString accountErrorMessage(AccountError error)
{
    switch (error) {
    case AccountError::usernameTaken:
        return u"此用户名已被使用，请选择其他用户名。"_s;
    case AccountError::invalidProfile:
        return u"请检查用户名、英文姓名、学生编号（10 位）或教职工编号（6 位）、8 位 FPS "
               u"手机号码、FPS 收款姓名及邮箱。"_s;
    case AccountError::weakPassword:
        return u"密码至少需要 8 个字符。"_s;
    case AccountError::invalidCredentials:
        return u"用户名或密码不正确。"_s;
    case AccountError::unavailable:
        return u"无法读取或保存本机账号，请检查文件权限和存储空间。"_s;
    }
    // Reached only for a value that matches none of the cases; it gives an empty string.
    return {};
}
