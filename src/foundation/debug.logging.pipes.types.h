#pragma once
// The log record exchanged with the log server, and its message kinds.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

enum class TMessageType : uint16_t {
  mtCommand = 0,
  mtInfo = 1,
  mtWatch = 2,
  mtCounterTouch = 3,
  mtCounterRelease = 4,
  mtSystem = 5,
  mtAlert = 6
};

// One log message.
struct TNamedPipeObject {
  uint32_t ConnectID = 0;
  uint32_t ThreadID = 0;
  int64_t Time = 0;
  TMessageType MessageType = TMessageType::mtInfo;
  uint32_t Tag = 0;
  QString LogMessage;
};

using TNamedPipeObjectList = std::vector<std::unique_ptr<TNamedPipeObject>>;

// The wire record (little-endian, packed): Size, ConnectID, ThreadID, Time,
// MessageType, Tag, Length, then room for 8096 UTF-16 units of text.
constexpr int cPipeHeaderSize = 30;
constexpr int cPipeMaxTextUnits = 8096;
constexpr int cPipeRecordSize = cPipeHeaderSize + 2 * cPipeMaxTextUnits;  // 16222

}  // namespace qm
