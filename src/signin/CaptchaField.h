#pragma once

#include "cloud/CaptchaChallenge.h"

#include <QImage>
#include <QWidget>

#include <optional>

class FormField;
class InteractiveSurface;
class UniformTextField;

struct CaptchaFieldMetrics {
    int itemSpacing = 12;
    QSize picture{120, 40};
    qreal cornerRadius = 8;
    qreal borderWidth = 1;
    // The picture sits on white whatever the appearance: captcha pictures
    // are drawn for a light ground.
    qreal pictureGroundOpacity = 0.96;
    qreal progressOpacity = 0.7;
    qreal reloadOpacity = 0.75;
    int reloadPixelSize = 12;
    int reloadSpacing = 4;
    int answerLength = 6;
};

// The picture captcha of the sign-in form: the answer field and, beside it,
// the picture, which is also the button that asks for a new one. It holds no
// state of its own: the host passes the challenge (none once it expired), the
// answer, whether a new challenge is loading and the message to show, and
// hears of typed answers and refresh presses.
class CaptchaField : public QWidget {
    Q_OBJECT

public:
    explicit CaptchaField(QWidget *parent = nullptr);

    [[nodiscard]] static const CaptchaFieldMetrics &metrics();

    // At most six of the ASCII letters and digits of `text`, in their order
    // and case; everything else (blanks, punctuation, full-width forms, CJK,
    // letters with combining marks) is dropped.
    [[nodiscard]] static QString filterAnswer(const QString &text);
    // The challenge's picture: strict Base64 (nothing skipped) of an image
    // the platform reads; nothing otherwise.
    [[nodiscard]] static std::optional<QImage> decodePicture(const QString &imageBase64);

    void setChallenge(const std::optional<CaptchaChallenge> &challenge);
    [[nodiscard]] const std::optional<CaptchaChallenge> &challenge() const { return m_challenge; }
    // Filtered on the way in.
    void setAnswer(const QString &answer);
    [[nodiscard]] QString answer() const;
    void setLoading(bool loading);
    [[nodiscard]] bool isLoading() const { return m_loading; }
    void setError(const std::optional<QString> &error);
    [[nodiscard]] std::optional<QString> error() const;

    // What the picture area shows now.
    enum class PictureState { picture, progress, reload };
    [[nodiscard]] PictureState pictureState() const;
    [[nodiscard]] const std::optional<QImage> &picture() const { return m_picture; }

    [[nodiscard]] UniformTextField *answerField() const { return m_answer; }
    [[nodiscard]] InteractiveSurface *refreshButton() const { return m_button; }
    [[nodiscard]] FormField *formField() const { return m_field; }

signals:
    // Every change of the (filtered) answer, typed or set.
    void answerChanged(const QString &answer);
    void refreshRequested();

private:
    void refreshPicture();

    std::optional<CaptchaChallenge> m_challenge;
    std::optional<QImage> m_picture;
    bool m_loading = false;
    FormField *m_field;
    UniformTextField *m_answer;
    InteractiveSurface *m_button;
    QWidget *m_area;
};
