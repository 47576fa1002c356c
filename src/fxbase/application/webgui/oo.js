// Class helpers for the control page: OO.define(Base, constructor, methods)
// makes a constructor whose prototype inherits Base's and carries the
// methods; OO.base(this, Class) calls the base constructor.
var OO = (function () {
    "use strict";

    function inherit(Child, Parent) {
        if (Parent) {
            Child.prototype = Object.create(Parent.prototype);
            Child.prototype.constructor = Child;
        }
        Child.parent = Parent || null;
        return Child;
    }

    function define(Parent, constructor, methods) {
        var Child = constructor || function () {
            if (Parent) Parent.apply(this, arguments);
        };
        inherit(Child, Parent);
        if (methods) {
            Object.keys(methods).forEach(function (name) {
                Child.prototype[name] = methods[name];
            });
        }
        return Child;
    }

    // Runs the parent constructor of Class on the object.
    function base(object, Class) {
        var args = Array.prototype.slice.call(arguments, 2);
        if (Class.parent) Class.parent.apply(object, args);
    }

    // Calls the parent's version of a method.
    function callBase(object, Class, name) {
        var args = Array.prototype.slice.call(arguments, 3);
        return Class.parent.prototype[name].apply(object, args);
    }

    return { inherit: inherit, define: define, base: base, callBase: callBase };
})();
