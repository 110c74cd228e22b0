# SystemInfo::callStack names frames through the dynamic symbol table, so every program that
# links the system queries exports its own functions there.
add_library(platform_system_extra INTERFACE)
target_link_options(platform_system_extra INTERFACE -rdynamic)
