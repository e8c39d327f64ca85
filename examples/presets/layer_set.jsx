{
  "presetType": "general",
  "presetRes": [320, 180],
  "peripherals": [
    {
      "nodeType": "AE_Footage",
      "url": "/All presets/Materials/Footage/layer_set_amber.png",
      "uid": 7,
      "position": [500, 20],
      "outputs": [],
      "params": [{"param": "AEGP_LayerStream_POSITION", "values": [{"time": 0, "value": [-400, -400, 0]}]}]
    },
    {
      "nodeType": "AE_Footage",
      "url": "/All presets/Materials/Footage/layer_set_teal.png",
      "uid": 8,
      "position": [500, 80],
      "outputs": [],
      "params": [{"param": "AEGP_LayerStream_POSITION", "values": [{"time": 0, "value": [-400, -400, 0]}]}]
    }
  ],
  "nodes": [
    {
      "nodeType": "Override",
      "nodeName": "Layer Set",
      "params": [
        {"param": "override_source_type", "values": [{"time": 0, "value": 6}]},
        {"param": "layer_set_generic_param", "values": [{"time": 0, "value": {"layerIDs": [7, 8]}}]}
      ],
      "uid": 5,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [200, 20],
      "outputs": [{"output": 0, "links": [{"uid": 4, "input": 0}]}]
    },
    {
      "nodeType": "Emitter",
      "nodeName": "Emitter",
      "params": [
        {"param": "emitter_type", "values": [{"time": 0, "value": 2}]},
        {"param": "emitter_rate", "values": [{"time": 0, "value": 250}]},
        {"param": "emitter_originxy", "values": [{"time": 0, "value": [160, 90]}]},
        {"param": "emitter_sizex", "values": [{"time": 0, "value": 140}]},
        {"param": "emitter_sizey", "values": [{"time": 0, "value": 70}]},
        {"param": "emitter_sizez", "values": [{"time": 0, "value": 10}]},
        {"param": "emitter_velocity", "values": [{"time": 0, "value": 5}]}
      ],
      "uid": 1,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [20, 40],
      "outputs": [{"output": 0, "links": [{"uid": 4, "input": 0}]}]
    },
    {
      "nodeType": "Particle",
      "nodeName": "Particle",
      "params": [
        {"param": "particle_type", "values": [{"time": 0, "value": 4}]},
        {"param": "particle_life", "values": [{"time": 0, "value": 3}]},
        {"param": "particle_size", "values": [{"time": 0, "value": 12}]}
      ],
      "uid": 4,
      "uiParentGroupUID": 2,
      "switch_active": 1,
      "switch_solo": 0,
      "switch_shy": 0,
      "switch_helpers": 1,
      "position": [110, 160],
      "outputs": [{"output": 0, "links": []}]
    }
  ],
  "uidConversionTable": {"1001": 1, "0": 2, "1004": 4, "1005": 5}
}
