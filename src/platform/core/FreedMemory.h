#pragma once

// Memory the process freed but the allocator still holds: a large load's working set (the audit log
// decoded on every core) would otherwise stay resident for the whole session.
namespace FreedMemory {

// Hands the allocator's free pages back to the system.
void returnToSystem();

} // namespace FreedMemory
