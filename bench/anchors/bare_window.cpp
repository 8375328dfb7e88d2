// The anchor of start-up and memory: a bare GLFW window with a GL ES 2 context that clears
// once, shows it and exits. It does no more than a window's first frame must.
#define GLFW_INCLUDE_ES2
#include <GLFW/glfw3.h>

int main() {
  if (!glfwInit()) return 1;
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  GLFWwindow* w = glfwCreateWindow(320, 180, "bare", nullptr, nullptr);
  if (!w) {
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    w = glfwCreateWindow(320, 180, "bare", nullptr, nullptr);
  }
  if (!w) return 1;
  glfwMakeContextCurrent(w);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  glfwSwapBuffers(w);
  glfwDestroyWindow(w);
  glfwTerminate();
  return 0;
}
