<!-- Refer to this module as
     <!ENTITY % blocks SYSTEM "blocks.mod">
     %blocks; -->
<!ELEMENT section (title, para+)>
<!ELEMENT title (#PCDATA)>
