#pragma once
// Where a conversation lives on the session bus: service S and topic T are
// the bus name "org.pellor.dde.S", the object path "/T" and the method
// execute(s macro) of the interface "org.pellor.dde.Conversation", so that
// anyone on the user's bus can send a macro with standard tools:
//   busctl --user call org.pellor.dde.Zentrik /System
//          org.pellor.dde.Conversation Execute s "LAUNCH: Backup"
// (one command line).
// Characters that bus names and paths do not allow are written as "_" and
// two hex digits ("_" itself too), so every service and topic has a name.

#include <string>

namespace zk {

inline constexpr const char* kConversationInterface = "org.pellor.dde.Conversation";
inline constexpr const char* kExecuteMethod = "Execute";

// Empty when the service name is too long to be a bus name.
std::string conversationBusName(const std::string& service);
std::string conversationObjectPath(const std::string& topic);

} // namespace zk
