// Quorvale editor help: the editor's help button runs this file from the resource folder.
function help_script() {
    var text = "Quorvale node editor\n\n" +
        "Drag a node out of the button column on the left: press a button and move the pointer.\n" +
        "Link nodes by dragging from an output connector (bottom edge) to an input connector (top edge).\n" +
        "Click a link to remove it.\n" +
        "Drag on the empty canvas to select several nodes.\n" +
        "Put selected nodes into a group with the group node's add or remove button; open or close the group\n" +
        "with its open or close button or a double click.\n" +
        "Drag inside the overview at the bottom right to scroll the graph.\n" +
        "Click the top bar to take the selected layer as the editor's layer.";
    alert(text);
}
help_script();
