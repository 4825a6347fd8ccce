AAA   
      
C C   
