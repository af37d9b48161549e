// Version string of the content tools.
namespace vt_tools {
const char* version() { return "veltrane content tools 1"; }
}  // namespace vt_tools
