// PostgreSQL 15 through libpq: not yet here.
#include "storage.h"

namespace board {

std::unique_ptr<Storage> open_postgres(const std::string &)
{
    throw StorageError("this board was built without PostgreSQL yet");
}

}  // namespace board
