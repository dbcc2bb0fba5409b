#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace TestSupport {
// Folder named by VESTRANO_TEST_SHOTS, or empty when screenshots are off.
QString shotsFolder();

namespace detail {
template <typename T> QCoro::Task<void> store(QCoro::Task<T> task, std::optional<T> *result)
{
    result->emplace(co_await std::move(task));
}
} // namespace detail

// Runs an event loop until the task is done and returns its result; unlike
// QCoro::waitFor it takes results that cannot be default-constructed.
template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    QCoro::waitFor(detail::store(std::move(task), &result));
    return std::move(*result);
}
inline void await(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}
} // namespace TestSupport
