// The atlas pages' own script. A panel page draws the synoptic panel from its
// data, lets the user move through it (pan and zoom by d3-zoom), keeps in the
// drawing only the device widgets whose boxes meet the visible rectangle (the
// generator's view rule), and tells about devices; the index page lists the
// machine's pages and finds any device.
//
// Every text of a configuration reaches the page through textContent or
// setAttribute, never as markup; links are built with encodeURIComponent.
//
// The data (a JSON block of the page) of a panel page:
//   title, file, index (file name of the index, or null), machine, config,
//   configTime, made: what the page is and what it was made from;
//   size [w, h] of the panel in pixels; background: a colour index;
//   colors: CSS colours, referred to by index;
//   fonts: [{family, px, weight, italic, ascent}], referred to by index;
//   shapes, in painting order:
//     [0, x, y, w, h, fill (-1: none), line, tip]  a rectangle (tip: its name)
//     [1, x1, y1, x2, y2, color, width]            a line, its end as the panel writes it
//     [2, x, top, font, color, text, width, height] a text;
//   widgets: [device, x, y, w, h (the area the view rule tests), bx, by, bw, bh
//     (where the widget is drawn), jointX, jointY (where it meets its pipe),
//     stacked (1: an interlock device stacked at its master), pipe color];
//   devices: [{name, ename, nature, kind, mainPart, sectors, line, position,
//     sources, interlocks, master, slaves, home (its widget on its own line),
//     pages (indices into pages of the other pages it is on)}];
//   pages: [[file, title]] of the atlas;
//   history (with a recorded history): source (the archive's file name),
//     count of recorded time stamps, t0 (the first, ms since the epoch),
//     times (the gaps between them, packed: see unpack), offsets
//     [[first index, seconds east of UTC]], values (as zolt archive prints
//     them), rules [{element, states [[bits, mask, text, color]], otherwise
//     [text, color] | null} | {element, scale {log, colors (packed: color + 1
//     for each value, 0 none), legend (a PNG data URL)}}], devices [[device,
//     rule | -1, its own time stamps (packed gaps), [[element, changes (packed
//     pairs: gap in time stamps, value)]]]].
// An index page: title, machine, config, configTime, made, format, counts,
//   parts: [{name, title, sectors, devices, page | reason and deviceNames}],
//   line (the whole circular line, or null), pages, devices: [[name, ename, [page]]],
//   history (with one): source, times, dataPoints, unmatched (names).
(function () {
    'use strict';

    var data = JSON.parse(document.getElementById('atlas-data').textContent);
    var SVG_NS = 'http://www.w3.org/2000/svg';
    // Texts smaller than this many screen pixels are hidden rather than smeared.
    var LEGIBLE_PX = 6;

    function byId(id) {
        return document.getElementById(id);
    }

    function el(tag, className, text) {
        var e = document.createElement(tag);
        if (className)
            e.className = className;
        if (text !== undefined && text !== null)
            e.textContent = String(text);
        return e;
    }

    function svgEl(tag, attributes) {
        var e = document.createElementNS(SVG_NS, tag);
        Object.keys(attributes).forEach(function (name) {
            e.setAttribute(name, String(attributes[name]));
        });
        return e;
    }

    function deviceHref(file, name) {
        return (file ? encodeURIComponent(file) : '') + '#device=' + encodeURIComponent(name);
    }

    function link(href, text) {
        var a = el('a', null, text);
        a.setAttribute('href', href);
        return a;
    }

    function stampText() {
        var from = 'the configuration of ' + data.machine + ' in ' + data.config;
        if (data.configTime)
            from += ' (' + data.configTime + ')';
        return 'Made ' + data.made + ' from ' + from + '.';
    }

    // Devices matching a query by data point or equipment name, without
    // regard to case: whole names first, then prefixes, then the rest.
    function Finder(names, enames) {
        var lowNames = names.map(function (n) { return n.toLowerCase(); });
        var lowEnames = enames.map(function (n) { return n.toLowerCase(); });
        this.find = function (query, limit) {
            var q = query.trim().toLowerCase();
            if (!q)
                return {hits: [], total: 0};
            var hits = [];
            for (var i = 0; i < lowNames.length; ++i) {
                var n = lowNames[i], e = lowEnames[i], rank;
                if (n === q || e === q)
                    rank = 0;
                else if (n.lastIndexOf(q, 0) === 0 || e.lastIndexOf(q, 0) === 0)
                    rank = 1;
                else if (n.indexOf(q) >= 0 || e.indexOf(q) >= 0)
                    rank = 2;
                else
                    continue;
                hits.push([rank, i]);
            }
            hits.sort(function (a, b) {
                return a[0] - b[0] || (names[a[1]] < names[b[1]] ? -1 : names[a[1]] > names[b[1]] ? 1 : 0);
            });
            return {hits: hits.slice(0, limit).map(function (h) { return h[1]; }), total: hits.length};
        };
    }

    // Fills a list with an item for each hit, then says how many more there
    // were or that nothing matched.
    function listResults(results, query, found, item, nothing) {
        results.replaceChildren();
        found.hits.forEach(function (i) {
            results.appendChild(item(i));
        });
        if (query.trim() && !found.total)
            results.appendChild(el('li', 'none', nothing));
        else if (found.total > found.hits.length)
            results.appendChild(el('li', 'more', (found.total - found.hits.length) + ' more'));
    }

    // Items by the cells of a grid their boxes touch, so that what meets a
    // rectangle is found without looking at everything. Boxes beyond the grid
    // go to its border cells, so they are still found.
    function Grid(width, height, cell) {
        var cols = Math.max(1, Math.ceil(width / cell)), rows = Math.max(1, Math.ceil(height / cell));
        var cells = new Array(cols * rows);
        var marks = null, stamp = 0;
        function col(x) {
            return Math.min(cols - 1, Math.max(0, Math.floor(x / cell)));
        }
        function row(y) {
            return Math.min(rows - 1, Math.max(0, Math.floor(y / cell)));
        }
        this.add = function (item, x0, y0, x1, y1) {
            for (var r = row(y0); r <= row(y1); ++r) {
                for (var c = col(x0); c <= col(x1); ++c) {
                    var i = r * cols + c;
                    (cells[i] || (cells[i] = [])).push(item);
                }
            }
        };
        // Items of the cells the rectangle touches, each once, ascending.
        this.query = function (x0, y0, x1, y1, count) {
            if (!marks || marks.length < count)
                marks = new Int32Array(count);
            ++stamp;
            var out = [];
            for (var r = row(y0); r <= row(y1); ++r) {
                for (var c = col(x0); c <= col(x1); ++c) {
                    var list = cells[r * cols + c];
                    if (!list)
                        continue;
                    for (var k = 0; k < list.length; ++k) {
                        if (marks[list[k]] !== stamp) {
                            marks[list[k]] = stamp;
                            out.push(list[k]);
                        }
                    }
                }
            }
            out.sort(function (a, b) { return a - b; });
            return out;
        };
    }

    // Numbers packed five bits a character (see AtlasHistory::appendVlq).
    var VLQ_DIGITS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
    var VLQ_VALUE = (function () {
        var v = new Int8Array(128).fill(-1);
        for (var i = 0; i < VLQ_DIGITS.length; ++i)
            v[VLQ_DIGITS.charCodeAt(i)] = i;
        return v;
    })();
    function unpack(text) {
        var out = [], value = 0, scale = 1;
        for (var i = 0; i < text.length; ++i) {
            var d = VLQ_VALUE[text.charCodeAt(i)];
            value += (d & 31) * scale;
            if (d & 32) {
                scale *= 32;
            } else {
                out.push(value);
                value = 0;
                scale = 1;
            }
        }
        return out;
    }

    // A recorded history replayed on a page: every recorded time stamp, and
    // for each device with a data point in the archive its own time stamps
    // and its elements' changes. The state at a time is each element's last
    // change not later than it; an element before its first change, and a
    // data point before its first time stamp, have no value.
    function History(h, colors) {
        var self = this;
        var count = h.count;
        var times = new Float64Array(count);
        var deltas = unpack(h.times);
        for (var i = 0; i < count; ++i)
            times[i] = i ? times[i - 1] + deltas[i - 1] : h.t0;
        var offsetRuns = h.offsets;
        function offsetOf(index) {
            var off = offsetRuns.length ? offsetRuns[0][1] : 0;
            for (var r = 0; r < offsetRuns.length && offsetRuns[r][0] <= index; ++r)
                off = offsetRuns[r][1];
            return off;
        }
        // The last recorded time stamp not later than ms, or -1.
        function indexAt(ms) {
            var lo = 0, hi = count - 1, found = -1;
            while (lo <= hi) {
                var mid = (lo + hi) >> 1;
                if (times[mid] <= ms) {
                    found = mid;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            return found;
        }
        function two(n) {
            return (n < 10 ? '0' : '') + n;
        }
        // As zolt archive prints a time: the archive's local wall time with
        // milliseconds and its offset from UTC (the browser's own zone plays no part).
        function format(ms) {
            var idx = indexAt(ms), off = offsetOf(idx < 0 ? 0 : idx);
            var d = new Date(ms + off * 1000);
            var text = d.getUTCFullYear() + '-' + two(d.getUTCMonth() + 1) + '-' + two(d.getUTCDate()) + 'T' +
                two(d.getUTCHours()) + ':' + two(d.getUTCMinutes()) + ':' + two(d.getUTCSeconds()) + '.' +
                ('00' + d.getUTCMilliseconds()).slice(-3);
            if (!off)
                return text + 'Z';
            var a = Math.abs(off) / 60;
            return text + (off < 0 ? '-' : '+') + two(Math.floor(a / 60)) + ':' + two(a % 60);
        }
        // A typed time: local wall time of the archive (as the CSV gives it),
        // or with Z or an offset. NaN when it is not a time.
        function parse(text) {
            var m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,3}))?(Z|[+-]\d{2}:\d{2})?$/
                .exec(text.trim());
            if (!m)
                return NaN;
            var wall = Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6], m[7] ? +(m[7] + '00').slice(0, 3) : 0);
            if (isNaN(wall) || new Date(wall).getUTCDate() !== +m[3])
                return NaN;
            if (m[8] === 'Z')
                return wall;
            if (m[8])
                return wall - (m[8][0] === '-' ? -1 : 1) * (+m[8].slice(1, 3) * 60 + +m[8].slice(4, 6)) * 60000;
            // The first instant whose offset, as the archive's times have it, gives that wall time.
            var offs = offsetRuns.length ? offsetRuns.map(function (r) { return r[1]; }) : [0];
            for (var k = 0; k < offs.length; ++k) {
                var ms = wall - offs[k] * 1000, idx = indexAt(ms);
                if (offsetOf(idx < 0 ? 0 : idx) === offs[k])
                    return ms;
            }
            return wall - offs[0] * 1000;
        }

        var values = h.values;
        var numbers = values.map(function (v) { return v === 'true' ? 1 : v === 'false' ? 0 : Number(v); });
        var rules = h.rules.map(function (r) {
            var rule = {element: r.element, states: r.states || [], otherwise: r.otherwise || null, scale: null};
            if (r.scale)
                rule.scale = {legend: r.scale.legend, colors: unpack(r.scale.colors)};
            return rule;
        });

        // The devices with history: their own time stamps, their elements.
        var tracks = h.devices.map(function (d) {
            var own = unpack(d[2]);
            for (var i = 1; i < own.length; ++i)
                own[i] += own[i - 1];
            return {
                device: d[0], rule: d[1] >= 0 ? rules[d[1]] : null, times: Int32Array.from(own), at: -1,
                elements: d[3].map(function (e) {
                    var packed = unpack(e[1]), n = packed.length / 2;
                    var t = new Int32Array(n), v = new Int32Array(n);
                    for (var k = 0, last = 0; k < n; ++k) {
                        last += packed[2 * k];
                        t[k] = last;
                        v[k] = packed[2 * k + 1];
                    }
                    return {name: e[0], times: t, values: v, at: -1};
                })
            };
        });
        var trackOf = new Map();
        tracks.forEach(function (t, i) { trackOf.set(t.device, i); });
        // Which tracks have a recorded time stamp at each time stamp, for steps.
        var starts = new Int32Array(count + 1);
        tracks.forEach(function (t) {
            for (var i = 0; i < t.times.length; ++i)
                ++starts[t.times[i] + 1];
        });
        for (var s = 0; s < count; ++s)
            starts[s + 1] += starts[s];
        var changed = new Int32Array(starts[count]), fill = starts.slice(0, count);
        tracks.forEach(function (t, ti) {
            for (var i = 0; i < t.times.length; ++i)
                changed[fill[t.times[i]]++] = ti;
        });

        // The last entry of a sorted list not later than index, or -1.
        function lastAtOrBefore(list, index) {
            var lo = 0, hi = list.length - 1, found = -1;
            while (lo <= hi) {
                var mid = (lo + hi) >> 1;
                if (list[mid] <= index) {
                    found = mid;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            return found;
        }
        function place(t, index) {
            t.at = lastAtOrBefore(t.times, index);
            t.elements.forEach(function (e) { e.at = lastAtOrBefore(e.times, index); });
        }

        var now = count ? times[0] : 0, nowIndex = count ? 0 : -1;
        self.count = count;
        self.format = format;
        self.parse = parse;
        self.time = function () { return now; };
        self.index = function () { return nowIndex; };
        self.timeOf = function (i) { return times[i]; };
        self.legends = rules.filter(function (r, i) {
            return r.scale && h.devices.some(function (d) { return d[1] === i; });
        }).map(function (r) { return r.scale.legend; });
        self.hasTrack = function (device) { return trackOf.has(device); };
        // Devices whose tracks a move touched (all when null).
        var touched = null;
        self.touched = function () { return touched; };

        // To a time: every track placed anew.
        self.setTime = function (ms) {
            now = ms;
            nowIndex = indexAt(ms);
            tracks.forEach(function (t) { place(t, nowIndex); });
            touched = null;
        };
        // One recorded time stamp on or back: only the tracks that change there.
        self.step = function (dir) {
            if (dir < 0 && nowIndex >= 0 && now > times[nowIndex]) {
                // Between two time stamps: back to the state's own.
                now = times[nowIndex];
                touched = [];
                return true;
            }
            var target = nowIndex + dir;
            if (target < 0 || target >= count)
                return false;
            var from = dir > 0 ? target : nowIndex;
            touched = [];
            for (var k = starts[from]; k < starts[from + 1]; ++k) {
                place(tracks[changed[k]], target);
                touched.push(tracks[changed[k]].device);
            }
            nowIndex = target;
            now = times[target];
            return true;
        };
        // The device's previous or next recorded time stamp from now, or NaN
        // (strictly before or after, as the archive answers).
        self.deviceNeighbour = function (device, dir) {
            var t = tracks[trackOf.get(device)];
            if (!t)
                return NaN;
            var i = lastAtOrBefore(t.times, nowIndex);
            if (dir < 0) {
                if (i >= 0 && times[t.times[i]] === now)
                    --i;
                return i >= 0 ? times[t.times[i]] : NaN;
            }
            return i + 1 < t.times.length ? times[t.times[i + 1]] : NaN;
        };
        // Whether the device's data point has a recorded time stamp now.
        self.changedNow = function (device) {
            var t = tracks[trackOf.get(device)];
            return !!t && t.at >= 0 && t.times[t.at] === nowIndex && times[nowIndex] === now;
        };
        // The device's state now: {text, color} (color null: drawn as without
        // history), or null for a device the archive does not know.
        self.stateOf = function (device) {
            var t = tracks[trackOf.get(device)];
            if (!t)
                return null;
            if (t.at < 0 || !t.rule)
                return {text: t.at < 0 ? 'no value' : '', color: null};
            var e = null;
            for (var k = 0; k < t.elements.length; ++k) {
                if (t.elements[k].name === t.rule.element)
                    e = t.elements[k];
            }
            if (!e || e.at < 0)
                return {text: 'no value', color: null};
            var v = e.values[e.at];
            if (t.rule.scale) {
                var c = t.rule.scale.colors[v];
                return {text: values[v], color: c ? colors[c - 1] : null};
            }
            var n = numbers[v];
            if (Number.isInteger(n) && n >= 0 && n <= 0xffffffff) {
                for (var s = 0; s < t.rule.states.length; ++s) {
                    var st = t.rule.states[s];
                    if (((n & st[1]) >>> 0) === st[0])
                        return {text: st[2], color: colors[st[3]]};
                }
            }
            return t.rule.otherwise ? {text: t.rule.otherwise[0], color: colors[t.rule.otherwise[1]]}
                                    : {text: values[v], color: null};
        };
        // Each element now: [name, value text or null, since (ms) or NaN].
        self.elementsOf = function (device) {
            var t = tracks[trackOf.get(device)];
            if (!t)
                return [];
            return t.elements.map(function (e) {
                return e.at < 0 ? [e.name, null, NaN] : [e.name, values[e.values[e.at]], times[e.times[e.at]]];
            });
        };
    }

    function panelPage() {
        var PW = data.size[0], PH = data.size[1];
        var colors = data.colors, shapes = data.shapes, widgets = data.widgets, devices = data.devices;
        var fontCss = data.fonts.map(function (f) {
            return (f.italic ? 'italic ' : '') + f.weight + ' ' + f.px + 'px ' + JSON.stringify(f.family) +
                ', sans-serif';
        });
        var maxFontPx = data.fonts.reduce(function (m, f) { return Math.max(m, f.px); }, 0) || 11;
        // Zoom at which the panel's texts can be read.
        var kLegible = 8 / maxFontPx;
        var view = byId('view'), canvas = byId('panel'), ctx = canvas.getContext('2d', {alpha: false});
        var layer = byId('layer'), overview = byId('overview');
        var card = byId('card'), tip = byId('tip'), notice = byId('notice');
        var viewSel = d3.select(view);
        var transform = d3.zoomIdentity;
        var shown = new Map(); // widget index -> its element
        // Elements of widgets once shown, kept for when they come back into
        // view: a pan to and fro would otherwise build them again each time.
        var made = new Map();
        var widgetOf = new WeakMap(); // element -> widget index
        var selected = -1;
        var deviceByName = new Map();
        devices.forEach(function (d, i) { deviceByName.set(d.name, i); });
        var hist = data.history ? new History(data.history, colors) : null;

        byId('stamp').textContent = stampText();
        if (data.index)
            byId('nav').appendChild(link(encodeURIComponent(data.index), 'Atlas'));

        // Spatial indices of the shapes and of the widgets.
        var shapeGrid = new Grid(PW, PH, 256), widgetGrid = new Grid(PW, PH, 256);
        shapes.forEach(function (s, i) {
            if (s[0] === 0)
                shapeGrid.add(i, s[1], s[2], s[1] + s[3], s[2] + s[4]);
            else if (s[0] === 1)
                shapeGrid.add(i, Math.min(s[1], s[3]) - s[6], Math.min(s[2], s[4]) - s[6],
                              Math.max(s[1], s[3]) + s[6], Math.max(s[2], s[4]) + s[6]);
            else
                shapeGrid.add(i, s[1], s[2], s[1] + s[6], s[2] + s[7]);
        });
        widgets.forEach(function (w, i) {
            if (w[3] > 0 && w[4] > 0)
                widgetGrid.add(i, w[1], w[2], w[1] + w[3], w[2] + w[4]);
        });

        // Read once per change of the view's size: reading it after the
        // widgets changed would lay the page out again in every frame.
        var sizeCache = null;
        function viewSize() {
            if (!sizeCache)
                sizeCache = [view.clientWidth, view.clientHeight];
            return sizeCache;
        }
        if (window.ResizeObserver)
            new ResizeObserver(function () { sizeCache = null; }).observe(view);

        // The visible rectangle in whole panel pixels, as a panel script
        // would hand it to the view rule: left, top, width, height.
        function viewRect() {
            var s = viewSize(), t = transform;
            var x = Math.floor(-t.x / t.k), y = Math.floor(-t.y / t.k);
            return [x, y, Math.ceil((s[0] - t.x) / t.k) - x, Math.ceil((s[1] - t.y) / t.k) - y];
        }

        // The whole panel in the middle of the view; a small panel is not
        // blown up beyond twice its size.
        function fitTransform() {
            var s = viewSize(), k = Math.min(2, Math.min(s[0] / PW, s[1] / PH) * 0.98);
            return d3.zoomIdentity.translate((s[0] - PW * k) / 2, (s[1] - PH * k) / 2).scale(k);
        }

        // The whole panel when it can be read that way, else its left end at
        // a zoom where it can.
        function openTransform() {
            var fit = fitTransform();
            if (fit.k >= kLegible)
                return fit;
            var s = viewSize(), k = Math.max(kLegible, Math.min(1.5, 0.95 * s[1] / PH));
            var y = PH * k <= s[1] ? (s[1] - PH * k) / 2 : 0;
            return d3.zoomIdentity.translate(0, y).scale(k);
        }

        // Keeps half the view, or half the panel when it is smaller, on the panel.
        function constrain(t, extent) {
            var w = extent[1][0] - extent[0][0], h = extent[1][1] - extent[0][1];
            var keepX = Math.min(w, PW * t.k) / 2, keepY = Math.min(h, PH * t.k) / 2;
            var x = Math.min(Math.max(t.x, keepX - PW * t.k), w - keepX);
            var y = Math.min(Math.max(t.y, keepY - PH * t.k), h - keepY);
            return x === t.x && y === t.y ? t : d3.zoomIdentity.translate(x, y).scale(t.k);
        }

        // A wheel turned sideways (a touchpad's swipe) or with Shift pans; a
        // wheel or a pinch (Ctrl) zooms.
        function isPanWheel(e) {
            return !e.ctrlKey && (e.shiftKey || Math.abs(e.deltaX) > Math.abs(e.deltaY));
        }

        var zoom = d3.zoom()
            .constrain(constrain)
            .filter(function () {
                var e = d3.event;
                return e.type === 'wheel' ? !isPanWheel(e) : !e.ctrlKey && !e.button;
            })
            .wheelDelta(function () {
                var e = d3.event;
                return -e.deltaY * (e.deltaMode === 1 ? 0.05 : e.deltaMode ? 1 : 0.002) * (e.ctrlKey ? 10 : 1);
            })
            .on('zoom', function () {
                transform = d3.event.transform;
                moved();
            });

        function setScaleExtent() {
            var kFit = fitTransform().k;
            zoom.scaleExtent([Math.min(kFit, kLegible) / 2, Math.max(20, kLegible * 4)]);
        }

        // Canvas of the panel, redrawn once a frame (see draw). Opaque: the
        // view's own colour is painted around the panel, so that nothing
        // under the canvas has to be blended with it.
        var drawPending = false;
        function requestDraw() {
            if (!drawPending) {
                drawPending = true;
                window.requestAnimationFrame(draw);
            }
        }

        function sizeCanvas() {
            var s = viewSize(), dpr = window.devicePixelRatio || 1;
            canvas.width = Math.max(1, Math.round(s[0] * dpr));
            canvas.height = Math.max(1, Math.round(s[1] * dpr));
        }

        // Canvas state is set only where it changes: neighbouring shapes
        // mostly share their colours, and each setting is parsed anew.
        function Pen(c) {
            var fill = null, stroke = null, width = null, font = null;
            this.fill = function (v) {
                if (v !== fill)
                    c.fillStyle = fill = v;
            };
            this.stroke = function (v, w) {
                if (v !== stroke)
                    c.strokeStyle = stroke = v;
                if (w !== width)
                    c.lineWidth = width = w;
            };
            this.font = function (v) {
                if (v !== font)
                    c.font = font = v;
            };
        }

        function drawShape(c, pen, s, k, minPx) {
            if (s[0] === 0) {
                if (s[5] >= 0) {
                    pen.fill(colors[s[5]]);
                    c.fillRect(s[1], s[2], s[3], s[4]);
                }
                if (s[3] > 0 && s[4] > 0) {
                    pen.stroke(colors[s[6]], 1);
                    c.strokeRect(s[1] + 0.5, s[2] + 0.5, Math.max(0, s[3] - 1), Math.max(0, s[4] - 1));
                }
            } else if (s[0] === 1) {
                // A horizontal or vertical line's end is one past its last pixel.
                var x1 = s[1] + 0.5, y1 = s[2] + 0.5, x2 = s[3] + 0.5, y2 = s[4] + 0.5;
                if (s[2] === s[4] && s[1] !== s[3]) {
                    x1 -= 0.5;
                    x2 -= 0.5;
                } else if (s[1] === s[3]) {
                    y1 -= 0.5;
                    y2 -= 0.5;
                }
                pen.stroke(colors[s[5]], s[6]);
                c.beginPath();
                c.moveTo(x1, y1);
                c.lineTo(x2, y2);
                c.stroke();
            } else if (minPx === undefined || data.fonts[s[3]].px * k >= minPx) {
                pen.font(fontCss[s[3]]);
                pen.fill(colors[s[4]]);
                c.fillText(s[5], s[1], s[2] + data.fonts[s[3]].ascent);
            }
        }

        // At a steady zoom the drawing is kept in tiles of TILE canvas pixels
        // laid from the panel's origin, so that a pan draws only the tiles
        // that come into view: panning a long, dense line then costs about
        // what panning a short one does. A tile holds the shapes and the
        // widgets' symbols; a symbol lies inside the rectangle the view rule
        // tests, so a symbol in view is always that of a widget shown. Names
        // are drawn each frame, for the widgets shown only.
        var TILE = 512, VIEW_COLOR = getComputedStyle(view).backgroundColor;
        var tiles = new Map(), spare = [], tileFraction = null, lastK = NaN;
        var statesMoved = false; // the symbols' colours changed since the last drawing
        function retire(tile) {
            if (spare.length < 16)
                spare.push(tile);
        }
        // The panel's content over the rectangle [x0, x1] x [y0, y1] of panel
        // pixels, on a context whose transform maps the panel to it at k
        // canvas pixels a panel pixel.
        function drawContent(c, x0, y0, x1, y1, k) {
            c.save();
            c.setTransform(1, 0, 0, 1, 0, 0);
            c.fillStyle = VIEW_COLOR;
            c.fillRect(0, 0, c.canvas.width, c.canvas.height);
            c.restore();
            c.fillStyle = colors[data.background];
            c.fillRect(0, 0, PW, PH);
            c.lineCap = 'butt';
            var list = shapeGrid.query(x0, y0, x1, y1, shapes.length), pen = new Pen(c);
            var cssK = k / (window.devicePixelRatio || 1);
            for (var n = 0; n < list.length; ++n)
                drawShape(c, pen, shapes[list[n]], cssK, LEGIBLE_PX);
            list = widgetGrid.query(x0, y0, x1, y1, widgets.length);
            for (n = 0; n < list.length; ++n)
                drawSymbolOf(c, list[n]);
        }
        // Tile (i, j) for a panel at k canvas pixels a panel pixel, its
        // origin fx, fy past a canvas pixel's corner.
        function drawTile(k, fx, fy, i, j) {
            var tile = spare.pop();
            if (!tile) {
                tile = document.createElement('canvas');
                tile.width = TILE;
                tile.height = TILE;
            }
            var c = tile.getContext('2d', {alpha: false});
            c.setTransform(k, 0, 0, k, fx - i * TILE, fy - j * TILE);
            // With room for what reaches past its box: a stroke, a ring, and
            // the smoothing of a thin line seen from afar.
            var m = Math.max(4, 2 / k);
            drawContent(c, (i * TILE - fx) / k - m, (j * TILE - fy) / k - m,
                        ((i + 1) * TILE - fx) / k + m, ((j + 1) * TILE - fy) / k + m, k);
            return tile;
        }

        function draw() {
            drawPending = false;
            var t = transform, dpr = window.devicePixelRatio || 1;
            var k = t.k * dpr, ox = t.x * dpr, oy = t.y * dpr;
            // While the zoom or the states change, the view is drawn
            // directly; the tiles are made again at the next pan.
            var direct = k !== lastK || statesMoved;
            if (direct) {
                lastK = k;
                statesMoved = false;
                tiles.forEach(retire);
                tiles.clear();
                tileFraction = null;
                ctx.setTransform(k, 0, 0, k, ox, oy);
                var r = viewRect();
                drawContent(ctx, r[0], r[1], r[0] + r[2], r[1] + r[3], k);
            } else {
                // The panel's origin lies the same fraction of a pixel past a
                // pixel's corner in every tile; a pan by a fraction of a pixel
                // moves the drawing by the nearest whole pixel instead (by at
                // most half a pixel) rather than drawing every tile anew.
                if (!tileFraction)
                    tileFraction = [ox - Math.floor(ox), oy - Math.floor(oy)];
                var fx = tileFraction[0], fy = tileFraction[1];
                var gx = Math.round(ox - fx), gy = Math.round(oy - fy);
                var i0 = Math.floor(-gx / TILE), i1 = Math.floor((canvas.width - 1 - gx) / TILE);
                var j0 = Math.floor(-gy / TILE), j1 = Math.floor((canvas.height - 1 - gy) / TILE);
                var inView = new Map();
                ctx.setTransform(1, 0, 0, 1, 0, 0);
                for (var j = j0; j <= j1; ++j) {
                    for (var i = i0; i <= i1; ++i) {
                        var name = i + ',' + j, tile = tiles.get(name) || drawTile(k, fx, fy, i, j);
                        inView.set(name, tile);
                        ctx.drawImage(tile, gx + i * TILE, gy + j * TILE);
                    }
                }
                tiles.forEach(function (tile, name) {
                    if (!inView.has(name))
                        retire(tile);
                });
                tiles = inView;
                ctx.setTransform(k, 0, 0, k, gx + fx, gy + fy);
            }
            drawNames(ctx, t.k);
            drawOverviewFrame();
        }

        // Symbols of the device kinds, drawn in the widget's box with its
        // top left corner at the origin: the body white with the pipe's
        // colour around it (dashed for an interlock device stacked at its
        // master), the marks in the pipe's colour.
        function drawSymbol(c, kind, w, h, stroke, stacked, fill) {
            var cx = w / 2, cy = h / 2, r = Math.max(0.5, Math.min(w, h) / 2 - 0.5);
            function polygon(points) {
                c.beginPath();
                c.moveTo(points[0], points[1]);
                for (var i = 2; i < points.length; i += 2)
                    c.lineTo(points[i], points[i + 1]);
                c.closePath();
            }
            function line(x1, y1, x2, y2) {
                c.beginPath();
                c.moveTo(x1, y1);
                c.lineTo(x2, y2);
                c.stroke();
            }
            c.fillStyle = fill || '#ffffff';
            c.strokeStyle = stroke;
            c.lineWidth = 1.2;
            c.setLineDash(stacked ? [2, 1] : []);
            if (kind === 'valve') {
                // Two triangles meeting at the middle.
                polygon([0.5, 0.5, w - 0.5, h - 0.5, w - 0.5, 0.5, 0.5, h - 0.5]);
            } else if (kind === 'gauge' || kind === 'pump') {
                c.beginPath();
                c.arc(cx, cy, r, 0, 2 * Math.PI);
            } else if (kind === 'sector') {
                // A box split by the border it watches, with a side each way.
                var rx = Math.min(2, w / 4), bw = Math.max(0, w - 1), bh = Math.max(0, h - 1);
                c.beginPath();
                if (c.roundRect)
                    c.roundRect(0.5, 0.5, bw, bh, rx);
                else
                    c.rect(0.5, 0.5, bw, bh);
            } else {
                // A diamond.
                polygon([cx, 0.5, w - 0.5, cy, cx, h - 0.5, 0.5, cy]);
            }
            c.fill();
            c.stroke();
            c.setLineDash([]);
            c.lineWidth = 1;
            if (kind === 'gauge') {
                // The dial's needle.
                line(cx, cy, cx + r * 0.7, cy - r * 0.7);
            } else if (kind === 'pump') {
                // The triangle of the flow.
                c.fillStyle = stroke;
                polygon([cx - r * 0.45, cy - r * 0.6, cx + r * 0.65, cy, cx - r * 0.45, cy + r * 0.6]);
                c.fill();
            } else if (kind === 'sector') {
                line(cx, 1.5, cx, h - 1.5);
                line(w * 0.2, cy, w * 0.8, cy);
            }
        }

        // Where each widget's name goes: beside its box, first on the side
        // away from its pipe, never over a text, box, pipe or other name of
        // the panel; a name with no room is left out (pointing still tells).
        // Placed once for the whole panel, so names stay put as the view moves.
        var LABEL_FONT = '7px "DejaVu Sans", sans-serif', LABEL_HEIGHT = 9, LABEL_ASCENT = 7;
        var labels = placeLabels();
        function placeLabels() {
            var cell = 64, cols = Math.max(1, Math.ceil(PW / cell)), rows = Math.max(1, Math.ceil(PH / cell));
            var cells = new Array(cols * rows);
            function each(r, f) {
                var c0 = Math.max(0, Math.floor(r[0] / cell)), c1 = Math.min(cols - 1, Math.floor(r[2] / cell));
                var r0 = Math.max(0, Math.floor(r[1] / cell)), r1 = Math.min(rows - 1, Math.floor(r[3] / cell));
                for (var y = r0; y <= r1; ++y) {
                    for (var x = c0; x <= c1; ++x) {
                        if (f(y * cols + x) === false)
                            return false;
                    }
                }
                return true;
            }
            // Boxes as [left, top, right, bottom], edges included.
            function add(r) {
                if (r[2] >= r[0] && r[3] >= r[1])
                    each(r, function (i) { (cells[i] || (cells[i] = [])).push(r); });
            }
            function free(r) {
                if (r[0] < 0 || r[1] < 0 || r[2] >= PW || r[3] >= PH)
                    return false;
                return each(r, function (i) {
                    var list = cells[i] || [];
                    for (var k = 0; k < list.length; ++k) {
                        var o = list[k];
                        if (o[0] <= r[2] && r[0] <= o[2] && o[1] <= r[3] && r[1] <= o[3])
                            return false;
                    }
                });
            }
            shapes.forEach(function (s) {
                if (s[0] === 0)
                    add([s[1], s[2], s[1] + s[3] - 1, s[2] + s[4] - 1]);
                else if (s[0] === 1)
                    add([Math.min(s[1], s[3]) - (s[6] >> 1), Math.min(s[2], s[4]) - (s[6] >> 1),
                         Math.max(s[1], s[3]) + (s[6] >> 1), Math.max(s[2], s[4]) + (s[6] >> 1)]);
                else
                    add([s[1], s[2], s[1] + s[6] - 1, s[2] + s[7] - 1]);
            });
            widgets.forEach(function (w) {
                add([w[5], w[6], w[5] + w[7] - 1, w[6] + w[8] - 1]);
            });
            var measure = document.createElement('canvas').getContext('2d');
            measure.font = LABEL_FONT;
            var widths = new Map();
            return widgets.map(function (w) {
                var name = devices[w[0]].name;
                if (!name || w[7] <= 0 || w[8] <= 0)
                    return null;
                if (!widths.has(name))
                    widths.set(name, Math.ceil(measure.measureText(name).width));
                var tw = widths.get(name), th = LABEL_HEIGHT;
                var left = Math.round(w[5] + w[7] / 2 - tw / 2), midY = Math.round(w[6] + w[8] / 2 - th / 2);
                var below = [left, w[6] + w[8] + 1], above = [left, w[6] - 1 - th];
                var right = [w[5] + w[7] + 2, midY], leftSide = [w[5] - 2 - tw, midY];
                var pipeBelow = w[10] > w[6] + w[8] - 1;
                var places = [pipeBelow ? above : below, pipeBelow ? below : above, right, leftSide];
                for (var k = 0; k < places.length; ++k) {
                    var r = [places[k][0], places[k][1], places[k][0] + tw - 1, places[k][1] + th - 1];
                    if (free(r)) {
                        add(r);
                        return places[k];
                    }
                }
                return null;
            });
        }

        // The element of a widget: its box, to point at, select and find by
        // name. Its symbol and name are drawn on the canvas with the panel:
        // one element a widget keeps a pan across a long line, where half
        // the widgets in view change every frame, about as fast as one
        // across a short one. The box is placed by x and y, not by a
        // transform of its own, which the browser would keep as one more
        // node per box in the trees it rebuilds for every frame that
        // adds or removes boxes.
        function makeWidget(i) {
            var w = widgets[i], d = devices[w[0]];
            var e = svgEl('rect', {'class': 'widget kind-' + d.kind + (w[11] ? ' stacked' : '') +
                                            (w[0] === selected ? ' selected' : ''),
                                   x: w[5] - 1, y: w[6] - 1, width: w[7] + 2, height: w[8] + 2});
            e.setAttribute('data-device', d.name);
            widgetOf.set(e, i);
            markState(e, w[0]);
            return e;
        }

        // A widget's element carries its device's state at the page's time,
        // for scripts: data-state (its text) and data-state-color.
        function markState(e, device) {
            var state = hist ? hist.stateOf(device) : null;
            if (!state) {
                return;
            }
            e.setAttribute('data-state', state.text);
            if (state.color)
                e.setAttribute('data-state-color', state.color);
            else
                e.removeAttribute('data-state-color');
        }

        // A widget's symbol in its state at the page's time, ringed when that
        // changed at the current step.
        function drawSymbolOf(c, i) {
            var w = widgets[i], state = hist ? hist.stateOf(w[0]) : null;
            c.save();
            c.translate(w[5], w[6]);
            drawSymbol(c, devices[w[0]].kind, w[7], w[8], colors[w[12]], w[11], state && state.color);
            if (hist && hist.changedNow(w[0])) {
                c.strokeStyle = '#ff7a00';
                c.lineWidth = 2;
                c.strokeRect(-3, -3, w[7] + 6, w[8] + 6);
            }
            c.restore();
        }

        // The names of the widgets shown, when they can be read.
        function drawNames(c, k) {
            // Names are 7 px on lines of 8: they wait until they are clearly legible.
            if (8 * k < LEGIBLE_PX + 2)
                return;
            c.font = LABEL_FONT;
            c.fillStyle = '#1e1e1e';
            shown.forEach(function (e, i) {
                var place = labels[i];
                if (place)
                    c.fillText(devices[widgets[i][0]].name, place[0], place[1] + LABEL_ASCENT);
            });
        }

        // The widgets whose boxes meet the visible rectangle, and no others.
        function updateWidgets() {
            var r = viewRect(), x1 = r[0] + r[2], y1 = r[1] + r[3];
            view.setAttribute('data-view', r.join(','));
            var want = new Set();
            if (r[2] > 0 && r[3] > 0) {
                widgetGrid.query(r[0], r[1], x1, y1, widgets.length).forEach(function (i) {
                    var w = widgets[i];
                    if (w[1] < x1 && r[0] < w[1] + w[3] && w[2] < y1 && r[1] < w[2] + w[4])
                        want.add(i);
                });
            }
            shown.forEach(function (e, i) {
                if (!want.has(i)) {
                    e.remove();
                    shown.delete(i);
                }
            });
            var added = document.createDocumentFragment();
            want.forEach(function (i) {
                if (!shown.has(i)) {
                    var e = made.get(i);
                    if (e) {
                        e.classList.toggle('selected', widgets[i][0] === selected);
                        markState(e, widgets[i][0]);
                    } else {
                        e = makeWidget(i);
                        made.set(i, e);
                    }
                    shown.set(i, e);
                    added.appendChild(e);
                }
            });
            layer.appendChild(added);
        }

        function moved() {
            var t = transform;
            layer.setAttribute('transform', 'translate(' + t.x + ' ' + t.y + ') scale(' + t.k + ')');
            updateWidgets();
            requestDraw();
        }

        // The strip under a panel much wider than the view: the whole panel
        // small, drawn once, with a frame at the view's place on it; a click
        // or drag goes there.
        var strip = null, stripBox = byId('strip'), frame = byId('overview-frame');
        function setupOverview() {
            var s = viewSize();
            strip = null;
            stripBox.hidden = fitTransform().k >= kLegible;
            if (stripBox.hidden)
                return;
            var dpr = window.devicePixelRatio || 1;
            var ow = overview.clientWidth || s[0], oh = overview.clientHeight || 48;
            overview.width = Math.round(ow * dpr);
            overview.height = Math.round(oh * dpr);
            var scale = Math.min((ow - 8) / PW, (oh - 8) / PH);
            strip = {scale: scale, x: (ow - PW * scale) / 2, y: (oh - PH * scale) / 2, shown: ''};
            var c = overview.getContext('2d');
            c.setTransform(dpr * scale, 0, 0, dpr * scale, dpr * strip.x, dpr * strip.y);
            c.fillStyle = colors[data.background];
            c.fillRect(0, 0, PW, PH);
            var pen = new Pen(c);
            shapes.forEach(function (sh) {
                if (sh[0] !== 2)
                    drawShape(c, pen, sh, scale, Infinity);
            });
        }

        function drawOverviewFrame() {
            if (!strip)
                return;
            var s = viewSize(), t = transform;
            // The frame's border lies across the view's edges on the strip.
            var x = strip.x + (-t.x / t.k) * strip.scale - 1, y = strip.y + (-t.y / t.k) * strip.scale - 1;
            var w = s[0] / t.k * strip.scale + 2, h = s[1] / t.k * strip.scale + 2;
            var size = w.toFixed(1) + 'px,' + h.toFixed(1) + 'px';
            if (size !== strip.shown) {
                frame.style.width = w.toFixed(1) + 'px';
                frame.style.height = h.toFixed(1) + 'px';
                strip.shown = size;
            }
            frame.style.transform = 'translate(' + x.toFixed(1) + 'px,' + y.toFixed(1) + 'px)';
        }

        function overviewGo(ev) {
            if (!strip)
                return;
            var b = overview.getBoundingClientRect();
            var px = (ev.clientX - b.left - strip.x) / strip.scale, py = (ev.clientY - b.top - strip.y) / strip.scale;
            zoom.translateTo(viewSel, Math.max(0, Math.min(PW, px)), Math.max(0, Math.min(PH, py)));
        }
        overview.addEventListener('pointerdown', function (ev) {
            overview.setPointerCapture(ev.pointerId);
            overviewGo(ev);
        });
        overview.addEventListener('pointermove', function (ev) {
            if (overview.hasPointerCapture(ev.pointerId))
                overviewGo(ev);
        });

        // Names on pointing: a device widget, else a passive element.
        function panelPoint(ev) {
            var b = view.getBoundingClientRect();
            return transform.invert([ev.clientX - b.left, ev.clientY - b.top]);
        }

        function nameOf(d) {
            return d.ename && d.ename !== d.name ? d.name + ' (' + d.ename + ')' : d.name;
        }

        function showTip(text, ev) {
            tip.textContent = text;
            tip.hidden = false;
            tip.style.left = (ev.clientX + 12) + 'px';
            tip.style.top = (ev.clientY + 14) + 'px';
        }

        view.addEventListener('mousemove', function (ev) {
            var g = ev.target.closest ? ev.target.closest('[data-device]') : null;
            if (g) {
                var di = widgets[widgetOf.get(g)][0], state = hist ? hist.stateOf(di) : null;
                showTip(nameOf(devices[di]) + (state && state.text ? ' \u2014 ' + state.text : ''), ev);
                return;
            }
            var p = panelPoint(ev), found = null;
            shapeGrid.query(p[0], p[1], p[0], p[1], shapes.length).forEach(function (i) {
                var s = shapes[i];
                if (s[0] === 0 && s[7] && p[0] >= s[1] && p[0] < s[1] + s[3] && p[1] >= s[2] && p[1] < s[2] + s[4])
                    found = s[7];
            });
            if (found)
                showTip(found, ev);
            else
                tip.hidden = true;
        });
        view.addEventListener('mouseleave', function () {
            tip.hidden = true;
        });

        // The card of a device.
        function nameList(names) {
            var span = el('span');
            names.forEach(function (n, i) {
                if (i)
                    span.appendChild(document.createTextNode(', '));
                span.appendChild(deviceByName.has(n) ? link(deviceHref('', n), n) : el('span', null, n));
            });
            return span;
        }

        function openCard(di) {
            var d = devices[di];
            card.replaceChildren();
            var head = el('header');
            head.appendChild(el('h2', null, d.name));
            var close = el('button', 'close', '\u00d7');
            close.setAttribute('type', 'button');
            close.setAttribute('aria-label', 'Close');
            close.addEventListener('click', closeCard);
            head.appendChild(close);
            card.appendChild(head);
            var dl = el('dl');
            function row(label, value) {
                dl.appendChild(el('dt', null, label));
                var dd = el('dd');
                if (typeof value === 'string')
                    dd.textContent = value || '\u2014';
                else
                    dd.appendChild(value);
                dl.appendChild(dd);
            }
            row('Data point', d.name);
            row('Equipment', d.ename);
            row('Nature', d.nature ? d.nature + ' (' + d.kind + ')' : d.kind);
            row('Main part', d.mainPart);
            row('Sectors', d.sectors.join(', '));
            row('Line', d.line ? d.line + ' at ' + d.position + ' m' : 'no place on a line');
            row('Interlock sources', d.sources.length ? nameList(d.sources) : '');
            row('Interlocks', d.interlocks.length ? nameList(d.interlocks) : '');
            row('Master', d.master ? nameList([d.master]) : '');
            row('Slaves', d.slaves.length ? nameList(d.slaves) : '');
            var others = el('span');
            d.pages.forEach(function (p, i) {
                if (i)
                    others.appendChild(document.createTextNode(', '));
                others.appendChild(link(deviceHref(data.pages[p][0], d.name), data.pages[p][1]));
            });
            row('Also on', d.pages.length ? others : 'no other page');
            // With history: the state at the page's time and each element's
            // value then, with the time of its last change.
            if (hist && hist.hasTrack(di)) {
                var state = hist.stateOf(di), text = el('span');
                if (state.color) {
                    var swatch = el('span', 'swatch');
                    swatch.style.background = state.color;
                    text.appendChild(swatch);
                }
                text.appendChild(document.createTextNode(state.text || '\u2014'));
                row('State', text);
                row('At', hist.format(hist.time()));
                hist.elementsOf(di).forEach(function (e) {
                    row(e[0], e[1] === null ? 'no value' : e[1] + ' since ' + hist.format(e[2]));
                });
            }
            card.appendChild(dl);
            // Over the panel, below the bars above it (one more with history).
            card.style.top = Math.round(view.getBoundingClientRect().top + 10) + 'px';
            card.hidden = false;
            card.setAttribute('data-card', d.name);
        }

        function closeCard() {
            card.hidden = true;
            card.removeAttribute('data-card');
            select(-1);
        }

        function select(di) {
            if (selected === di)
                return;
            shown.forEach(function (e, i) {
                e.classList.toggle('selected', widgets[i][0] === di);
            });
            selected = di;
        }

        // Shows the device's widget on its own line in the middle of the view
        // at a zoom where it can be seen, and opens its card.
        function focusDevice(di, writeAddress) {
            var d = devices[di], w = widgets[d.home];
            notice.hidden = true;
            select(di);
            if (w) {
                var s = viewSize(), extent = zoom.scaleExtent();
                var k = Math.min(extent[1], Math.max(transform.k, kLegible * 2));
                var cx = w[5] + w[7] / 2, cy = w[6] + w[8] / 2;
                var t = d3.zoomIdentity.translate(s[0] / 2 - cx * k, s[1] / 2 - cy * k).scale(k);
                zoom.transform(viewSel, constrain(t, [[0, 0], s]));
            }
            openCard(di);
            if (writeAddress)
                setHash();
        }

        // The address of what is shown: the page's time (with history) and
        // the selected device.
        function setHash() {
            var parts = [];
            if (hist)
                parts.push('time=' + encodeURIComponent(hist.format(hist.time())));
            if (selected >= 0)
                parts.push(deviceHref('', devices[selected].name).slice(1));
            var h = parts.length ? '#' + parts.join('&') : '';
            if (location.hash !== h)
                history.replaceState(null, '', h || location.pathname);
        }

        // #device=NAME, and with history #time=TIME&device=NAME.
        function fromHash() {
            var params = {};
            location.hash.replace(/^#/, '').split('&').forEach(function (p) {
                var eq = p.indexOf('=');
                if (eq <= 0)
                    return;
                try {
                    params[p.slice(0, eq)] = decodeURIComponent(p.slice(eq + 1));
                } catch (e) {
                    // Not an address this page wrote: ignored.
                }
            });
            notice.hidden = true;
            if (params.time !== undefined && hist) {
                var ms = hist.parse(params.time);
                if (isNaN(ms)) {
                    notice.textContent = 'No time ' + params.time + ' (a time such as 2026-03-02T10:00:00.500).';
                    notice.hidden = false;
                } else {
                    hist.setTime(ms);
                    historyMoved();
                }
            }
            if (params.device === undefined)
                return params.time !== undefined;
            if (deviceByName.has(params.device)) {
                // With history the address is written again, time and device.
                focusDevice(deviceByName.get(params.device), !!hist);
            } else {
                notice.textContent = 'No device ' + params.device + ' on this page.';
                notice.hidden = false;
            }
            return true;
        }

        // The time bar: steps through the recorded changes of the whole
        // machine, or of the selected device, plays them, or goes to a time.
        var timebar = byId('timebar'), timeInput = byId('t-time'), where = byId('t-where');
        var playButton = byId('t-play'), scope = byId('t-scope'), playing = null;
        function showTime() {
            timeInput.value = hist.format(hist.time());
            timeInput.classList.remove('invalid');
            var i = hist.index();
            where.textContent = i < 0 ? 'before the first of ' + hist.count + ' recorded changes'
                : (hist.timeOf(i) === hist.time() ? 'change ' : 'after change ') + (i + 1) + ' of ' + hist.count;
            timebar.setAttribute('data-time', timeInput.value);
        }
        // After the time moved: the states of the widgets shown (only those
        // that changed, after a step), the card, the bar and the address.
        function historyMoved() {
            var touched = hist.touched(), set = touched ? new Set(touched) : null;
            shown.forEach(function (e, i) {
                if (!set || set.has(widgets[i][0]))
                    markState(e, widgets[i][0]);
            });
            if (!card.hidden && selected >= 0)
                openCard(selected);
            showTime();
            statesMoved = true;
            requestDraw();
            setHash();
        }
        function move(dir) {
            var ok;
            if (scope.checked && selected >= 0 && hist.hasTrack(selected)) {
                var ms = hist.deviceNeighbour(selected, dir);
                ok = !isNaN(ms);
                if (ok)
                    hist.setTime(ms);
            } else {
                ok = hist.step(dir);
            }
            if (ok)
                historyMoved();
            return ok;
        }
        function pause() {
            if (playing !== null)
                clearInterval(playing);
            playing = null;
            playButton.textContent = 'Play';
        }
        if (hist) {
            timebar.hidden = false;
            hist.legends.forEach(function (src) {
                var img = document.createElement('img');
                img.src = src;
                img.alt = 'The colour scale of the pressures';
                byId('t-legend').appendChild(img);
            });
            byId('t-prev').addEventListener('click', function () { pause(); move(-1); });
            byId('t-next').addEventListener('click', function () { pause(); move(1); });
            playButton.addEventListener('click', function () {
                if (playing !== null) {
                    pause();
                    return;
                }
                playButton.textContent = 'Pause';
                playing = setInterval(function () {
                    if (!move(1))
                        pause();
                }, 1000 / Number(byId('t-speed').value));
            });
            timeInput.addEventListener('keydown', function (ev) {
                if (ev.key !== 'Enter')
                    return;
                var ms = hist.parse(timeInput.value);
                if (isNaN(ms)) {
                    timeInput.classList.add('invalid');
                    return;
                }
                pause();
                hist.setTime(ms);
                historyMoved();
            });
            hist.setTime(hist.count ? hist.timeOf(0) : 0);
            showTime();
        }

        view.addEventListener('click', function (ev) {
            var g = ev.target.closest ? ev.target.closest('[data-device]') : null;
            if (g)
                focusDevice(widgets[widgetOf.get(g)][0], true);
        });

        // Keys: arrows pan (Shift: further), + and - zoom, 0 fits, Escape closes the card.
        document.addEventListener('keydown', function (ev) {
            if (ev.target === search || ev.target === timeInput || ev.altKey || ev.ctrlKey || ev.metaKey)
                return;
            var s = viewSize(), step = ev.shiftKey ? 0.5 : 0.15, k = transform.k;
            switch (ev.key) {
            case 'ArrowLeft':
                zoom.translateBy(viewSel, s[0] * step / k, 0);
                break;
            case 'ArrowRight':
                zoom.translateBy(viewSel, -s[0] * step / k, 0);
                break;
            case 'ArrowUp':
                zoom.translateBy(viewSel, 0, s[1] * step / k);
                break;
            case 'ArrowDown':
                zoom.translateBy(viewSel, 0, -s[1] * step / k);
                break;
            case '+':
            case '=':
                zoom.scaleBy(viewSel, 1.25);
                break;
            case '-':
            case '_':
                zoom.scaleBy(viewSel, 0.8);
                break;
            case '0':
                zoom.transform(viewSel, fitTransform());
                break;
            case 'Escape':
                closeCard();
                break;
            default:
                return;
            }
            ev.preventDefault();
        });

        // The search of the page's devices.
        var search = byId('search'), results = byId('results');
        var finder = new Finder(devices.map(function (d) { return d.name; }),
                                devices.map(function (d) { return d.ename; }));
        function pick(di) {
            results.hidden = true;
            results.replaceChildren();
            focusDevice(di, true);
        }
        search.addEventListener('input', function () {
            listResults(results, search.value, finder.find(search.value, 20), function (di) {
                var li = el('li'), b = el('button', 'result');
                b.setAttribute('type', 'button');
                b.appendChild(el('span', 'name', devices[di].name));
                if (devices[di].ename !== devices[di].name)
                    b.appendChild(el('span', 'ename', devices[di].ename));
                b.addEventListener('click', function () { pick(di); });
                li.appendChild(b);
                return li;
            }, 'No device of this page matches.');
            results.hidden = !search.value.trim();
        });
        search.addEventListener('keydown', function (ev) {
            if (ev.key === 'Enter') {
                var found = finder.find(search.value, 1);
                if (found.hits.length)
                    pick(found.hits[0]);
            } else if (ev.key === 'Escape') {
                results.hidden = true;
            }
        });

        // The strip first: showing it makes the view smaller.
        function layout() {
            sizeCache = null;
            setupOverview();
            sizeCache = null;
            sizeCanvas();
            setScaleExtent();
        }

        window.addEventListener('resize', function () {
            layout();
            moved();
        });
        window.addEventListener('hashchange', fromHash);

        viewSel.call(zoom);
        view.addEventListener('wheel', function (ev) {
            if (!isPanWheel(ev))
                return;
            ev.preventDefault();
            var dx = ev.deltaX, dy = ev.deltaY, unit = ev.deltaMode === 1 ? 20 : ev.deltaMode ? viewSize()[0] : 1;
            if (ev.shiftKey && !dx) {
                dx = dy;
                dy = 0;
            }
            zoom.translateBy(viewSel, -dx * unit / transform.k, -dy * unit / transform.k);
        }, {passive: false});
        layout();
        zoom.transform(viewSel, openTransform());
        fromHash();
        view.focus({preventScroll: true});
    }

    function indexPage() {
        byId('stamp').textContent = stampText();
        var pages = data.pages;

        var machine = byId('machine');
        machine.appendChild(el('h2', null, 'Machine ' + data.machine));
        var dl = el('dl', 'facts');
        [['Format', data.format], ['Lines', data.counts.lines], ['Main parts', data.counts.mainParts],
         ['Sectors', data.counts.sectors], ['Devices', data.counts.devices]].forEach(function (f) {
            dl.appendChild(el('dt', null, f[0]));
            dl.appendChild(el('dd', null, f[1]));
        });
        machine.appendChild(dl);
        // The history the pages replay, and the archive's data points that are no device's.
        if (data.history) {
            var h = data.history;
            machine.appendChild(el('p', 'history', 'The pages replay the history ' + h.source + ': ' + h.times +
                                   ' recorded time stamps of ' + h.dataPoints + ' data points.'));
            if (h.unmatched.length)
                machine.appendChild(el('p', 'unmatched', h.unmatched.length + ' of its data points ' +
                                       (h.unmatched.length === 1 ? 'is' : 'are') + ' no device of the machine: ' +
                                       h.unmatched.join(', ')));
        }

        var section = byId('parts');
        function table(title, rows) {
            section.appendChild(el('h2', null, title));
            var t = el('table');
            var head = el('tr');
            ['Area', 'Sectors', 'Devices', 'Page'].forEach(function (h) { head.appendChild(el('th', null, h)); });
            t.appendChild(head);
            rows.forEach(function (p) {
                var tr = el('tr');
                tr.appendChild(el('td', 'area', p.name !== undefined ? p.name : p.title));
                tr.appendChild(el('td', 'sectors', p.sectors.length ? p.sectors.join(', ') :
                    p.first !== undefined ? p.first + ' to ' + p.last : '\u2014'));
                tr.appendChild(el('td', 'count', p.devices));
                var cell = el('td', 'page');
                if (p.page !== undefined) {
                    cell.appendChild(link(encodeURIComponent(pages[p.page][0]), pages[p.page][1]));
                } else {
                    tr.className = 'missing';
                    cell.appendChild(el('span', 'reason', 'No synoptic: ' + p.reason));
                    if (p.deviceNames && p.deviceNames.length) {
                        var details = el('details');
                        details.appendChild(el('summary', null, 'Its devices'));
                        details.appendChild(el('p', 'names', p.deviceNames.join(', ')));
                        cell.appendChild(details);
                    }
                }
                tr.appendChild(cell);
                t.appendChild(tr);
            });
            section.appendChild(t);
        }
        table('Main parts', data.parts);
        if (data.line)
            table('The whole circular line', [data.line]);

        var names = data.devices.map(function (d) { return d[0]; });
        var finder = new Finder(names, data.devices.map(function (d) { return d[1]; }));
        var search = byId('search'), results = byId('results');
        search.addEventListener('input', function () {
            listResults(results, search.value, finder.find(search.value, 50), function (i) {
                var d = data.devices[i], li = el('li');
                li.appendChild(el('span', 'name', d[0]));
                if (d[1] !== d[0])
                    li.appendChild(el('span', 'ename', d[1]));
                var where = el('span', 'where');
                if (!d[2].length)
                    where.textContent = 'on no page';
                d[2].forEach(function (p, n) {
                    if (n)
                        where.appendChild(document.createTextNode(', '));
                    where.appendChild(link(deviceHref(pages[p][0], d[0]), pages[p][1]));
                });
                li.appendChild(where);
                return li;
            }, 'No device matches.');
        });
    }

    if (data.kind === 'index')
        indexPage();
    else
        panelPage();
})();
