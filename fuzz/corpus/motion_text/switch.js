switch (lastSelect) {
  case "A": runScript("a"); break
  default: talk("", "你选了" + lastSelect)
}
