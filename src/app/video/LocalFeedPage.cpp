#include "app/video/LocalFeedPage.h"

std::string LocalFeedPage::Html(bool showKeys) {
  static const std::string html = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Brevantix local feed</title>
<style>
html,body{margin:0;height:100%;overflow:hidden;background:#111;color:#fff;font-family:sans-serif}
#video{position:absolute;inset:0;display:flex;align-items:center;justify-content:center;font-size:12vmin;
transition:background .2s}
#bar{position:absolute;right:3vmin;bottom:6vmin;text-align:center;font-size:7vmin}
#info{position:absolute;left:3vmin;bottom:3vmin;font-size:3.5vmin;opacity:.85}
</style></head>
<body>
<div id="video"></div>
<div id="bar"><div id="heart">&#9825;</div><div id="likes">0</div><div id="sound">&#9834;</div></div>
<div id="info"></div>
<script>
(function(){
var colours=['#c0392b','#2980b9','#27ae60','#8e44ad','#d35400','#16a085','#2c3e50','#f39c12'];
var s={index:0,liked:{},likes:0,muted:false,paused:false,keys:[]};
function draw(){
  var v=document.getElementById('video');
  v.style.background=colours[s.index%colours.length];
  v.textContent=(s.paused?'\u23F8 ':'')+'Video '+(s.index+1);
  document.getElementById('heart').innerHTML=s.liked[s.index]?'&#10084;':'&#9825;';
  document.getElementById('likes').textContent=String(s.likes);
  document.getElementById('sound').innerHTML=s.muted?'&#215;&#9834;':'&#9834;';
  document.getElementById('info').textContent='keys: '+s.keys.slice(-6).join(' ');
}
document.addEventListener('keydown',function(e){
  s.keys.push(e.code||e.key);
  switch(e.code){
    case 'ArrowDown': s.index++; break;
    case 'ArrowUp': if(s.index>0) s.index--; break;
    case 'KeyL': case 'KeyZ':
      if(!s.liked[s.index]){s.liked[s.index]=true;s.likes++;} break;
    case 'KeyM': s.muted=!s.muted; break;
    case 'Space': s.paused=!s.paused; break;
  }
  draw();
});
window.feedState=function(){return {index:s.index,likes:s.likes,muted:s.muted,paused:s.paused,keys:s.keys.slice()};};
draw();
})();
</script>
</body></html>
)HTML";
  if (showKeys) return html;
  std::string quiet = html;
  quiet.insert(quiet.find("</style>"), "#info{display:none}\n");
  return quiet;
}
