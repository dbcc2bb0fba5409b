#pragma once

#include <QCoroTask>

#include <optional>
#include <utility>

namespace TestSupport {

// QCoro::waitFor for results that have no default value (Expected and the
// like): runs an event loop until the task is done and returns its result.
template <typename T> T await(QCoro::Task<T> &&task)
{
    auto wrapped = [](QCoro::Task<T> inner) -> QCoro::Task<std::optional<T>> {
        std::optional<T> result = co_await std::move(inner);
        co_return result;
    };
    return *QCoro::waitFor(wrapped(std::move(task)));
}

} // namespace TestSupport
