function f(n) { return n < 2 ? n : f(n - 1) + f(n - 2) }
var s = 0
for (var i = 0; i < 10; i++) { if (i % 2) s += f(i); else continue }
setValue("s", s); do { s-- } while (s > 0)
