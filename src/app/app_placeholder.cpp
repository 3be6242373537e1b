// Keeps the GUI library non-empty until the windows land.
namespace tavimora_gui_detail {
int placeholder() { return 0; }
}  // namespace tavimora_gui_detail
