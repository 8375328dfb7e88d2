/*
 * Checks DISPLAY first, then proves it reachable with a trial start of GLFW.
 */
#include "window_test_support.h"

#include <GLFW/glfw3.h>

#include <cstdlib>

namespace bs::windowtest {

std::string NoDisplayReason() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return "no DISPLAY (scripts/test.sh runs the tests under xvfb-run)";
  if (!glfwInit()) return std::string("GLFW cannot reach the display ") + display;
  // Ends GLFW for the whole process, destroying any open windows, so call this before opening one.
  glfwTerminate();
  return "";
}

}  // namespace bs::windowtest
