var a = [1, 'x', {k: [2, 3]}]; a.push(a); setValue('a', a)
var m = {}; m.self = m; setValue('m', m); this.count = 3
var r = /(\d+)-(\w*)/.exec('12-ab'); talk(r[1], r[2].repeat(3)); fadeOut(0.5)
