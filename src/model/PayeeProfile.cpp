/*
 * Normalises a person read from JSON and writes it back. capitalizedName lower-cases the text and
 * then raises the first letter of each word, treating surrogate pairs as one letter. fromJson
 * applies it to both names before building the profile. The writer emits every field in
 * alphabetical key order.
 */
#include "model/PayeeProfile.h"

using namespace Qt::StringLiterals;

QString PayeeProfile::capitalizedName(const QString &text)
{
    // Lower-casing first gives each word a lower-case rest, so "tAI mAN" becomes "tai man" before
    // the first letters are raised, giving "Tai Man".
    QString result = text.toLower();
    bool atWordStart = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c.isSpace()) {
            atWordStart = true;
            continue;
        }
        // Only the first non-space character after white space, or at the start, is raised. Every
        // later character was already lowered above.
        if (!atWordStart)
            continue;
        atWordStart = false;
        // Only a letter that changes is written, so a name that is already
        // capitalised is returned without a copy.
        if (c.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, result.at(i + 1));
            const char32_t upper = QChar::toUpper(code);
            // The pair is rewritten only when the upper-case form differs and still needs two
            // units. Otherwise the pair is left unchanged, so the string keeps its length.
            if (upper != code && QChar::requiresSurrogates(upper)) {
                result[i] = QChar(QChar::highSurrogate(upper));
                result[i + 1] = QChar(QChar::lowSurrogate(upper));
            }
            // Steps past the low surrogate so it is not taken as a character of its own.
            ++i;
        } else if (const QChar upper = c.toUpper(); upper != c) {
            result[i] = upper;
        }
    }
    return result;
}

PayeeProfile PayeeProfile::fromJson(const JsonReader &reader)
{
    QString firstName = capitalizedName(reader.string("firstName"_L1));
    QString lastName = capitalizedName(reader.string("lastName"_L1));
    // The student number and phone are kept exactly as read, unlike the names.
    QString studentNumber = reader.string("studentNumber"_L1);
    QString phone = reader.string("phone"_L1);
    // A missing username falls back to the sample one. Either way the value is trimmed and
    // lower-cased, so " Alice.W " becomes "alice.w".
    QString username =
        reader.optString("username"_L1).value_or(sampleUsername()).trimmed().toLower();
    // Without an accountID a fresh random id is made, so reading the same record twice gives two
    // different ids.
    std::optional<QUuid> accountID = reader.optUuid("accountID"_L1);
    std::optional<QString> avatarStorageKey = reader.optString("avatarStorageKey"_L1);
    std::optional<QByteArray> avatarData = reader.optBytes("avatarData"_L1);
    std::optional<QString> email = reader.optString("email"_L1);
    // A missing FPS name becomes an empty string, not an absent value, because the field is a
    // plain QString.
    QString fpsName = reader.optString("fpsName"_L1).value_or(QString()).toUpper();
    return PayeeProfile{
        .firstName = std::move(firstName),
        .lastName = std::move(lastName),
        .studentNumber = std::move(studentNumber),
        .phone = std::move(phone),
        .username = std::move(username),
        .accountID = accountID ? *accountID : QUuid::createUuid(),
        .avatarStorageKey = std::move(avatarStorageKey),
        .avatarData = std::move(avatarData),
        .email = std::move(email),
        .fpsName = std::move(fpsName),
    };
}

template <typename Sink> void PayeeProfile::writeFields(Sink &sink) const
{
    sink.put("accountID"_L1, accountID);
    sink.put("avatarData"_L1, avatarData);
    sink.put("avatarStorageKey"_L1, avatarStorageKey);
    sink.put("email"_L1, email);
    sink.put("firstName"_L1, firstName);
    sink.put("fpsName"_L1, fpsName);
    sink.put("lastName"_L1, lastName);
    sink.put("phone"_L1, phone);
    sink.put("studentNumber"_L1, studentNumber);
    sink.put("username"_L1, username);
}
template void PayeeProfile::writeFields(Json::ObjectSink &) const;
template void PayeeProfile::writeFields(Json::TextSink &) const;

QJsonObject PayeeProfile::toJson() const
{
    return Json::toObject(*this);
}
