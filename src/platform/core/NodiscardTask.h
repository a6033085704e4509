#pragma once

// Declares QCoro's task type [[nodiscard]] before QCoro defines it, so a task dropped on the floor is a
// warning: every coroutine has an owner that awaits it or a TaskScope that holds it. The build includes
// this file first in every translation unit.
namespace QCoro {
template<typename T>
class [[nodiscard]] Task;
} // namespace QCoro
