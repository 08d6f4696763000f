# The built-in skin and the program's other images: each is an SVG of this folder rendered by
# rsvg-convert at its pixel size (with an optional stylesheet for a variant such as a pressed
# state) and turned by kv-skin-convert into its format, with mostly transparent areas in the key
# colour ("key", 0x7B7B00), black ("black") or flattened ("none") over the matte colour (RRGGBB).
#
# resource number | source | width | height | format | key | matte | stylesheet
set(kv_skin_images
  "165|background-portrait.svg|480|600|jpeg|none|000000|"
  "172|background-portrait.svg|480|600|jpeg|none|000000|options.css"
  "170|header-portrait.svg|480|120|png|none|0f1829|"
  "142|button-ok.svg|90|90|png|key|121c2e|"
  "143|button-ok.svg|90|90|png|key|121c2e|pressed.css"
  "144|button-cancel.svg|90|90|png|key|121c2e|"
  "145|button-cancel.svg|90|90|png|key|121c2e|pressed.css"
  "147|button-config.svg|90|90|png|key|121c2e|"
  "148|button-config.svg|90|90|png|key|121c2e|pressed.css"
  "149|button-about.svg|90|90|png|key|121c2e|"
  "150|button-about.svg|90|90|png|key|121c2e|pressed.css"
  "156|push-button.svg|44|44|bmp|key|121c2e|"
  "157|push-button.svg|44|44|bmp|key|121c2e|pressed.css"
  "166|tab.svg|118|56|bmp|key|121c2e|"
  "167|tab.svg|118|56|bmp|key|121c2e|inactive.css"
  "171|locked-banner.svg|480|120|png|none|000000|"
  "175|version-logo.svg|122|90|png|none|000000|"
  "184|key-digit.svg|120|120|bmp|key|121c2e|"
  "185|key-digit.svg|120|120|bmp|key|121c2e|pressed.css"
  "186|key-ok.svg|120|120|bmp|key|121c2e|"
  "187|key-ok.svg|120|120|bmp|key|121c2e|pressed.css"
  "188|key-cancel.svg|120|120|bmp|key|121c2e|"
  "189|key-cancel.svg|120|120|bmp|key|121c2e|pressed.css"
  "190|background-portrait.svg|480|600|jpeg|none|000000|keypad.css"
  "194|status-battery.svg|178|80|bmp|key|20242c|"
  "206|status-memory.svg|178|80|bmp|key|20242c|"
  "207|background-landscape.svg|640|480|jpeg|none|000000|"
  "208|background-landscape.svg|640|480|jpeg|none|000000|options.css"
  "209|background-landscape.svg|640|480|jpeg|none|000000|keypad.css"
  "179|header-landscape.svg|640|120|png|none|0f1829|"
  "180|locked-banner.svg|480|120|png|none|000000|"
  "212|version-logo.svg|122|90|png|none|000000|"
  "213|button-config.svg|90|90|png|key|121c2e|"
  "215|button-config.svg|90|90|png|key|121c2e|pressed.css"
  "217|button-about.svg|90|90|png|key|121c2e|"
  "219|button-about.svg|90|90|png|key|121c2e|pressed.css"
  "221|button-ok.svg|90|90|png|key|121c2e|"
  "222|button-ok.svg|90|90|png|key|121c2e|pressed.css"
  "224|button-cancel.svg|90|90|png|key|121c2e|"
  "226|button-cancel.svg|90|90|png|key|121c2e|pressed.css"
  "286|counter-sms.svg|90|90|bmp|key|20242c|"
  "284|counter-missed-call.svg|90|90|bmp|key|20242c|"
  "282|counter-alert.svg|90|90|bmp|key|20242c|"
  "288|call-band.svg|380|80|jpeg|black|20242c|"
  "287|counter-email.svg|90|90|bmp|key|20242c|"
  "173|program-logo.svg|128|128|png|key|ffffff|"
)

# The command bars' button strips (bitmap resources of their tool bars' numbers) and the file
# list's sort arrows.
set(kv_toolbar_images
  "136|input-button.svg|32|30|bmp|none|ffffff|"
  "181|input-button-save-cancel.svg|96|30|bmp|none|ffffff|"
  "132|picker-bar.svg|160|30|bmp|none|ffffff|"
  "134|sort-arrows.svg|48|16|bmp|none|ff00ff|"
)
