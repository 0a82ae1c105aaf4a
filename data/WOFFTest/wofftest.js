// Fills the test page from the values the editor wrote into it. Every text
// is set through textContent or a value, never as markup.
function featureSettings() {
  var parts = [];
  var boxes = document.querySelectorAll('#features input');
  for (var i = 0; i < boxes.length; i++)
    parts.push('"' + boxes[i].value + '" ' + (boxes[i].checked ? 1 : 0));
  return parts.join(', ');
}

function variationSettings() {
  var parts = [];
  var sliders = document.querySelectorAll('#axes input');
  for (var i = 0; i < sliders.length; i++) parts.push('"' + sliders[i].name + '" ' + sliders[i].value);
  return parts.join(', ');
}

function applyStyle() {
  var sample = document.getElementById('sample');
  sample.style.fontSize = document.getElementById('size').value + 'px';
  sample.style.fontFeatureSettings = featureSettings();
  sample.style.fontVariationSettings = variationSettings();
}

function initTestPage() {
  document.title = fontName;
  document.getElementById('title').textContent = fontName;
  document.getElementById('generator').textContent = generator;
  document.getElementById('colorwarning').hidden = !isColorFont;
  var sample = document.getElementById('sample');
  sample.dir = initialDirection.toLowerCase();
  var preview = document.getElementById('preview');
  for (var i = 0; i < previewText.length; i++) {
    var option = document.createElement('option');
    option.value = i;
    option.textContent = previewText[i].split('\r\n')[0].substring(0, 40);
    preview.appendChild(option);
  }
  preview.onchange = function () { sample.textContent = previewText[preview.value] || ''; };
  sample.textContent = previewText.length > 0 ? previewText[0] : fontName;
  var features = document.getElementById('features');
  for (var f = 0; f < otFeatures.length; f++) {
    var label = document.createElement('label');
    var box = document.createElement('input');
    box.type = 'checkbox';
    box.value = otFeatures[f][0];
    box.checked = otFeatures[f][2];
    box.onchange = applyStyle;
    label.appendChild(box);
    label.appendChild(document.createTextNode(otFeatures[f][0] + ' ' + otFeatures[f][1]));
    features.appendChild(label);
  }
  var axesSpan = document.getElementById('axes');
  for (var tag in axes) {
    var slider = document.createElement('input');
    slider.type = 'range';
    slider.name = tag;
    slider.min = axes[tag].min;
    slider.max = axes[tag].max;
    slider.step = 'any';
    slider.value = axes[tag].value;
    slider.title = axes[tag].name;
    slider.oninput = applyStyle;
    axesSpan.appendChild(document.createTextNode(axes[tag].name + ' '));
    axesSpan.appendChild(slider);
  }
  var list = document.getElementById('instances');
  for (var name in instances) {
    var item = document.createElement('option');
    item.textContent = name;
    list.appendChild(item);
  }
  list.onchange = function () {
    var values = instances[list.value];
    var sliders = document.querySelectorAll('#axes input');
    for (var i = 0; i < sliders.length; i++)
      if (values && sliders[i].name in values) sliders[i].value = values[sliders[i].name];
    applyStyle();
  };
  document.getElementById('size').oninput = applyStyle;
  applyStyle();
}
