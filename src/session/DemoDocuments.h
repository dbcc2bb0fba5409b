#pragma once

#include "model/ClaimAttachment.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The small PDF documents attached to every claim of the guest workspace, so
// that its claims pass the same attachment checks as real ones.

// A one-page PDF 1.4 file showing `title` in large letters and, below it, a
// line saying the document is a demonstration. Written by hand so that the
// same title always gives the same bytes. The title goes into a PDF string
// unescaped: callers pass plain upper-case ASCII words.
[[nodiscard]] QByteArray demoPDFData(const QString &title);

// A receipt ("收据.pdf") and a credit card statement ("信用卡账单.pdf"), with
// fresh ids and freshly generated data at every call.
[[nodiscard]] QList<ClaimAttachment> demoAttachments();
