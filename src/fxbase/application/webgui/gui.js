// The control page: asks the engine for the project's exposed properties
// ("./control"), shows one control per property and sends every change
// back ("./control?uid=ID&value=TEXT"), at most one request per control
// every 30 ms (a later change within that time replaces an earlier one).
(function () {
    "use strict";

    var SEND_PERIOD_MS = 30;

    // A page opened through the loopback host name moves to the loopback
    // address, which every browser resolves the same way.
    if (window.location.hostname === "localhost") {
        window.location.replace(window.location.href.replace("//localhost", "//127.0.0.1"));
        return;
    }

    // --- sending ---------------------------------------------------------

    var Sender = {
        sent: 0,
        pending: {},
        order: [],

        queue: function (control, value) {
            var key = control.key;
            if (!Object.prototype.hasOwnProperty.call(this.pending, key)) this.order.push(key);
            this.pending[key] = { uid: control.uid, value: String(value) };
        },

        flush: function () {
            var order = this.order, pending = this.pending;
            this.order = [];
            this.pending = {};
            order.forEach(function (key) {
                var change = pending[key];
                var url = "./control?uid=" + encodeURIComponent(change.uid) + "&value=" +
                          encodeURIComponent(change.value);
                fetch(url, { cache: "no-store" }).then(function (response) {
                    setStatus(response.ok ? "Connected" : "The engine answered " + response.status, !response.ok);
                    // How many changes the engine has taken, for whoever watches the page.
                    Sender.sent += response.ok ? 1 : 0;
                    document.body.setAttribute("data-sent", String(Sender.sent));
                }).catch(function () {
                    setStatus("Not connected", true);
                });
            });
        }
    };

    function setStatus(text, failed) {
        var status = document.getElementById("status");
        if (!status) return;
        status.textContent = text;
        status.className = failed ? "status failed" : "status";
    }

    // --- controls ----------------------------------------------------------

    var el = Misc.element;

    // The base of every control: a labelled box keyed by the property's id.
    var Control = OO.define(null, function (description) {
        this.description = description;
        this.uid = description.uniqueId || Misc.sanitiseName(description.name);
        this.key = this.uid;
        this.element = el("div", "control");
        this.element.setAttribute("data-uid", this.uid);
        this.element.setAttribute("data-type", description.type);
        this.element.appendChild(el("div", "label", description.name || this.uid));
        this.body = el("div", "body");
        this.element.appendChild(this.body);
    }, {
        send: function (value) {
            Sender.queue(this, value);
        }
    });

    // A horizontal bar that maps the pointer to [0, 1].
    function makeBar(onMove) {
        var bar = el("div", "slider");
        var fill = el("div", "fill");
        var readout = el("span", "readout");
        bar.appendChild(fill);
        bar.appendChild(readout);
        var dragging = false;
        function at(event) {
            var box = bar.getBoundingClientRect();
            return box.width > 0 ? Misc.clamp((event.clientX - box.left) / box.width, 0, 1) : 0;
        }
        bar.addEventListener("pointerdown", function (event) {
            dragging = true;
            if (bar.setPointerCapture) bar.setPointerCapture(event.pointerId);
            onMove(at(event));
            event.preventDefault();
        });
        bar.addEventListener("pointermove", function (event) {
            if (dragging) onMove(at(event));
        });
        function stop() { dragging = false; }
        bar.addEventListener("pointerup", stop);
        bar.addEventListener("pointercancel", stop);
        return {
            element: bar,
            show: function (t, text) {
                fill.style.width = (Misc.clamp(t, 0, 1) * 100) + "%";
                readout.textContent = text;
            }
        };
    }

    // Float: one bar per channel over [min, max].
    var FloatControl = OO.define(Control, function (description) {
        OO.base(this, FloatControl, description);
        var self = this;
        this.min = isFinite(description.min) ? Number(description.min) : 0;
        this.max = isFinite(description.max) ? Number(description.max) : 1;
        this.values = Misc.parseChannels(description.value, 1);
        this.bars = this.values.map(function (value, channel) {
            var bar = makeBar(function (t) { self.set(channel, self.min + t * (self.max - self.min)); });
            bar.element.setAttribute("data-channel", String(channel));
            self.body.appendChild(bar.element);
            return bar;
        });
        this.show();
    }, {
        set: function (channel, value) {
            var low = Math.min(this.min, this.max), high = Math.max(this.min, this.max);
            this.values[channel] = Misc.clamp(value, low, high);
            this.show();
            this.send(this.values.map(Misc.formatNumber).join(","));
        },
        show: function () {
            var span = this.max - this.min;
            for (var i = 0; i < this.bars.length; ++i)
                this.bars[i].show(span !== 0 ? (this.values[i] - this.min) / span : 0, Misc.formatNumber(this.values[i]));
        }
    });

    // SliderInt: a bar over whole numbers.
    var SliderIntControl = OO.define(FloatControl, function (description) {
        var copy = Object.assign({}, description);
        if (!isFinite(copy.min)) copy.min = 0;
        if (!isFinite(copy.max)) copy.max = 100;
        OO.base(this, SliderIntControl, copy);
    }, {
        set: function (channel, value) {
            OO.callBase(this, SliderIntControl, "set", channel, Math.round(value));
        }
    });

    // Int: a number field, sent when changed.
    var IntControl = OO.define(Control, function (description) {
        OO.base(this, IntControl, description);
        var self = this;
        var input = el("input", "number");
        input.type = "number";
        input.step = "1";
        input.value = String(Math.round(Misc.parseChannels(description.value, 1)[0]));
        input.addEventListener("change", function () {
            var value = Math.round(Number(input.value));
            if (isFinite(value)) self.send(String(value));
        });
        this.body.appendChild(input);
    });

    // Color: a colour wheel (hue around, saturation outwards) and a
    // brightness bar; the value is "r,g,b[,a]" in [0, 1], alpha kept.
    var ColorControl = OO.define(Control, function (description) {
        OO.base(this, ColorControl, description);
        var self = this;
        this.channels = Misc.parseChannels(description.value, 3);
        var hsv = Misc.rgbToHsv(this.channels[0], this.channels[1], this.channels[2]);
        this.hsv = hsv;
        var size = 160;
        var wheel = el("canvas", "wheel");
        wheel.width = size;
        wheel.height = size;
        drawWheel(wheel);
        this.swatch = el("div", "swatch");
        var pick = function (event) {
            var box = wheel.getBoundingClientRect();
            var x = (event.clientX - box.left) / box.width * 2 - 1;
            var y = (event.clientY - box.top) / box.height * 2 - 1;
            self.hsv.h = (Math.atan2(y, x) * 180 / Math.PI + 360) % 360;
            self.hsv.s = Misc.clamp(Math.sqrt(x * x + y * y), 0, 1);
            if (self.hsv.v === 0) self.hsv.v = 1;
            self.update();
        };
        var picking = false;
        wheel.addEventListener("pointerdown", function (event) { picking = true; pick(event); });
        wheel.addEventListener("pointermove", function (event) { if (picking) pick(event); });
        wheel.addEventListener("pointerup", function () { picking = false; });
        this.brightness = makeBar(function (t) { self.hsv.v = t; self.update(); });
        this.body.appendChild(wheel);
        this.body.appendChild(this.swatch);
        this.body.appendChild(this.brightness.element);
        this.show();
    }, {
        update: function () {
            var rgb = Misc.hsvToRgb(this.hsv.h, this.hsv.s, this.hsv.v);
            this.channels[0] = rgb.r;
            this.channels[1] = rgb.g;
            this.channels[2] = rgb.b;
            this.show();
            this.send(this.channels.map(Misc.formatNumber).join(","));
        },
        show: function () {
            this.swatch.style.background = Misc.toCssColour(this.channels[0], this.channels[1], this.channels[2]);
            this.brightness.show(this.hsv.v, Misc.formatNumber(this.hsv.v));
        }
    });

    function drawWheel(canvas) {
        var context = canvas.getContext("2d");
        if (!context) return;
        var size = canvas.width, half = size / 2;
        var image = context.createImageData(size, size);
        for (var y = 0; y < size; ++y) {
            for (var x = 0; x < size; ++x) {
                var dx = (x + 0.5 - half) / half, dy = (y + 0.5 - half) / half;
                var r = Math.sqrt(dx * dx + dy * dy);
                var i = (y * size + x) * 4;
                if (r > 1) continue;
                var rgb = Misc.hsvToRgb(Math.atan2(dy, dx) * 180 / Math.PI, r, 1);
                image.data[i] = Math.round(rgb.r * 255);
                image.data[i + 1] = Math.round(rgb.g * 255);
                image.data[i + 2] = Math.round(rgb.b * 255);
                image.data[i + 3] = 255;
            }
        }
        context.putImageData(image, 0, 0);
    }

    // Enum: one button per entry; sends the entry's index.
    var EnumControl = OO.define(Control, function (description) {
        OO.base(this, EnumControl, description);
        var self = this;
        var entries = Array.isArray(description.enums) ? description.enums : [];
        var selected = parseInt(description.value, 10);
        this.buttons = entries.map(function (name, index) {
            var button = el("button", "choice", String(name));
            button.type = "button";
            button.addEventListener("click", function () { self.select(index); });
            self.body.appendChild(button);
            return button;
        });
        if (!entries.length) this.body.appendChild(el("div", "value", String(description.value || "")));
        this.mark(selected);
    }, {
        select: function (index) {
            this.mark(index);
            this.send(String(index));
        },
        mark: function (index) {
            this.buttons.forEach(function (button, i) { button.classList.toggle("selected", i === index); });
        }
    });

    // String: a text area sent with "Update".
    var StringControl = OO.define(Control, function (description) {
        OO.base(this, StringControl, description);
        var self = this;
        var text = el("textarea", "text");
        text.value = String(description.value || "");
        var button = el("button", "update", "Update");
        button.type = "button";
        button.addEventListener("click", function () { self.send(text.value); });
        this.body.appendChild(text);
        this.body.appendChild(button);
    });

    // Toggle: "true" or "false".
    var ToggleControl = OO.define(Control, function (description) {
        OO.base(this, ToggleControl, description);
        var self = this;
        this.on = String(description.value) === "true" || String(description.value) === "1";
        this.button = el("button", "toggle");
        this.button.type = "button";
        this.button.addEventListener("click", function () {
            self.on = !self.on;
            self.show();
            self.send(self.on ? "true" : "false");
        });
        this.body.appendChild(this.button);
        this.show();
    }, {
        show: function () {
            this.button.textContent = this.on ? "On" : "Off";
            this.button.classList.toggle("selected", this.on);
        }
    });

    // Button: sends "true" when pressed.
    var ButtonControl = OO.define(Control, function (description) {
        OO.base(this, ButtonControl, description);
        var self = this;
        var button = el("button", "press", description.name || "Press");
        button.type = "button";
        button.addEventListener("click", function () { self.send("true"); });
        this.body.appendChild(button);
    });

    // Slider2D: a pad; "x,y" in [min, max] each.
    var Slider2DControl = OO.define(Control, function (description) {
        OO.base(this, Slider2DControl, description);
        var self = this;
        this.min = isFinite(description.min) ? Number(description.min) : 0;
        this.max = isFinite(description.max) ? Number(description.max) : 1;
        this.values = Misc.parseChannels(description.value, 2).slice(0, 2);
        this.pad = el("div", "pad");
        this.dot = el("div", "dot");
        this.pad.appendChild(this.dot);
        var dragging = false;
        var move = function (event) {
            var box = self.pad.getBoundingClientRect();
            var tx = Misc.clamp((event.clientX - box.left) / box.width, 0, 1);
            var ty = Misc.clamp(1 - (event.clientY - box.top) / box.height, 0, 1);
            self.values = [self.min + tx * (self.max - self.min), self.min + ty * (self.max - self.min)];
            self.show();
            self.send(self.values.map(Misc.formatNumber).join(","));
        };
        this.pad.addEventListener("pointerdown", function (event) { dragging = true; move(event); });
        this.pad.addEventListener("pointermove", function (event) { if (dragging) move(event); });
        this.pad.addEventListener("pointerup", function () { dragging = false; });
        this.body.appendChild(this.pad);
        this.show();
    }, {
        show: function () {
            var span = this.max - this.min || 1;
            this.dot.style.left = ((this.values[0] - this.min) / span * 100) + "%";
            this.dot.style.top = (100 - (this.values[1] - this.min) / span * 100) + "%";
        }
    });

    // Slider3D: three bars sent together.
    var Slider3DControl = OO.define(FloatControl, function (description) {
        var copy = Object.assign({}, description);
        var channels = Misc.parseChannels(description.value, 3).slice(0, 3);
        copy.value = channels.join(",");
        OO.base(this, Slider3DControl, copy);
    });

    // Title: the name as a heading. Content: nothing.
    var TitleControl = OO.define(Control, function (description) {
        OO.base(this, TitleControl, description);
        this.element.className = "control title";
        this.element.replaceChildren(el("h2", "", description.name || ""));
    });

    var ContentControl = OO.define(Control, function (description) {
        OO.base(this, ContentControl, description);
        this.element.className = "control content";
        this.element.replaceChildren();
    });

    var controlTypes = {
        Float: FloatControl,
        Int: IntControl,
        SliderInt: SliderIntControl,
        Color: ColorControl,
        Enum: EnumControl,
        String: StringControl,
        Toggle: ToggleControl,
        Button: ButtonControl,
        Slider2D: Slider2DControl,
        Slider3D: Slider3DControl,
        Title: TitleControl,
        Content: ContentControl
    };

    // --- the page ------------------------------------------------------------

    function groupBox(container, groups, name) {
        if (!name) return container;
        if (!groups[name]) {
            var box = el("section", "group");
            box.appendChild(el("h2", "group-name", name));
            container.appendChild(box);
            groups[name] = box;
        }
        return groups[name];
    }

    function build(answer) {
        var container = document.getElementById("controls");
        container.replaceChildren();
        if (answer.projectFilename) {
            var title = "Project: " + answer.projectFilename;
            document.title = title;
            document.getElementById("title").textContent = title;
        }
        var groups = {};
        (answer.controls || []).forEach(function (description) {
            var Type = controlTypes[description.type];
            if (!Type) {
                console.error("Unknown control type '" + description.type + "' for the control '" +
                              description.name + "'");
                return;
            }
            var control = new Type(description);
            groupBox(container, groups, description.groupName).appendChild(control.element);
        });
        document.body.setAttribute("data-ready", "1");
    }

    function load() {
        fetch("./control", { cache: "no-store" }).then(function (response) {
            if (!response.ok) throw new Error("status " + response.status);
            return response.json();
        }).then(function (answer) {
            setStatus("Connected", false);
            build(answer);
        }).catch(function (error) {
            setStatus("The engine did not describe its controls (" + error.message + ")", true);
        });
        window.setInterval(function () { Sender.flush(); }, SEND_PERIOD_MS);
    }

    if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", load);
    else load();
})();
