// Quorvale "Source" node groups window (GroupAssociationWindow.jsx): the node's groups button runs this file from the resource
// folder, then calls VantrelleLaunchGroupsWindow(null, <override data>, "params"). The function
// returns the edited data as JSON text, or "null" when the window is cancelled.
function VantrelleLaunchGroupsWindow(parent, data, mode) {
    if (data === null || typeof data !== "object" || !data.groups) {
        return "null";
    }
    var group = null;
    for (var key in data.groups) {
        if (data.groups[key].enabled) {
            group = data.groups[key];
            break;
        }
    }
    if (group === null) {
        alert("Choose a source type first.");
        return "null";
    }
    var win = new Window("dialog", "Source: " + group.name);
    win.alignChildren = "fill";
    var panels = [["Affected properties", group.targets, data.targets], ["Values", group.params, data.params]];
    var boxes = [];
    for (var p = 0; p < panels.length; p++) {
        var panel = win.add("panel", undefined, panels[p][0]);
        panel.alignChildren = "left";
        for (var i = 0; i < panels[p][1].length; i++) {
            var name = panels[p][1][i];
            var entry = panels[p][2][name];
            if (!entry) {
                continue;
            }
            var box = panel.add("checkbox", undefined, entry.name);
            box.value = entry.enabled ? true : false;
            boxes.push([entry, box]);
        }
    }
    var buttons = win.add("group");
    buttons.alignment = "right";
    buttons.add("button", undefined, "Cancel", {name: "cancel"});
    buttons.add("button", undefined, "OK", {name: "ok"});
    if (win.show() !== 1) {
        return "null";
    }
    for (var b = 0; b < boxes.length; b++) {
        boxes[b][0].enabled = boxes[b][1].value ? 1 : 0;
    }
    return data.toSource();
}
